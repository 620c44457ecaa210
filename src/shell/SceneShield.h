#pragma once
// A full-screen layer that fades in and out: the dimming layer behind popups.
// While shown it takes every touch, so nothing under it is touched.
#include <functional>

#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"

namespace Velmar {

class SceneShield : public ringfall::platform::MonoBehaviour {
  RF_COMPONENT(SceneShield)
 public:
  ringfall::platform::Ref<ringfall::platform::Image> image;

  void Awake() override;
  // Fades the image's alpha to `opacity` over 0.5 s, then calls onComplete.
  // A show or a hide replaces the fade in progress.
  void Show(float opacity, std::function<void()> onComplete = nullptr);
  // Fades to clear over 0.5 s, then deactivates the shield.
  void Hide();
  // True while shown or fading in (not while fading out).
  bool Showing() const { return showing; }
  void RemapReferences(const ringfall::platform::Remapper& r) override;

 protected:
  ringfall::platform::Tween tween;
  bool showing = false;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::SceneShield;
}
