#pragma once
// How a popup comes and goes. The base reports at once; the flying animation
// slides the popup between a hidden and a shown position.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace Velmar {

class Popup;

class PopupAnimation : public ringfall::platform::MonoBehaviour {
 public:
  ringfall::platform::Ref<Popup> popup;

  virtual void AnimateIn();
  virtual void AnimateOut();
  void RemapReferences(const ringfall::platform::Remapper& r) override;

 protected:
  void ReportIn();
  void ReportOut();
};

// Slides `target` from `from` to `to` when flying in (decelerating) and back
// when flying out (accelerating), over `duration` seconds of smoothed frame time.
// With a UI target the positions are anchored positions; otherwise local positions.
class PopupFlyingAnimation : public PopupAnimation {
  RF_COMPONENT(PopupFlyingAnimation)
 public:
  ringfall::platform::Ref<ringfall::platform::Transform> target;
  ringfall::platform::Vector2 from{0, -2200};
  ringfall::platform::Vector2 to{0, 0};
  float duration = 0.5f;

  void Awake() override;
  void AnimateIn() override;
  void AnimateOut() override;
  void Update() override;
  void RemapReferences(const ringfall::platform::Remapper& r) override;

  bool Animating() const { return animating; }

 private:
  void Place(ringfall::platform::Vector2 p);
  float time = 0;
  float direction = 1;
  float targetTime = 0;
  bool animating = false;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::PopupAnimation;
using Velmar::PopupFlyingAnimation;
}  // namespace ringfall
