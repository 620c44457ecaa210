#pragma once
// The combo gauge's look: the ball fills the arc (its indicator's fill amount
// and colour); this draws the arc's round end cap where the fill ends and, the
// moment the arc closes, a flash that grows out of it and fades. Drawing only:
// it reads the indicator and never writes it.
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"

namespace ringfall::content {

class ComboGauge : public platform::MonoBehaviour {
  RF_COMPONENT(ComboGauge)
 public:
  platform::Ref<platform::Image> indicator;  // the arc the ball fills
  platform::Ref<platform::Image> startCap;   // a dot at the top, where the arc starts
  platform::Ref<platform::Image> endCap;     // a dot on the ring's middle line
  platform::Ref<platform::Image> flash;      // a ring over the gauge, hidden until it fills
  float radius = 58.f;                       // of the ring's middle line, canvas units
  static constexpr float kFlashTime = 0.4f, kFlashGrowth = 0.7f;

  void OnEnable() override;
  void LateUpdate() override;
  void RemapReferences(const platform::Remapper& r) override {
    r(indicator);
    r(startCap);
    r(endCap);
    r(flash);
  }

  // Where the arc of `fill` (0 to 1, clockwise from the top) ends, from the centre.
  static platform::Vector2 EndOf(float fill, float radius);
  bool Flashing() const { return flashLeft_ > 0.f; }

 private:
  float lastFill_ = 0.f;
  float flashLeft_ = 0.f;
};

}  // namespace ringfall::content
