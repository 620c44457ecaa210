#pragma once
// A full-screen cover with an optional spinning icon, shown while something
// loads or an ad is fetched.
#include <functional>

#include "shell/SceneShield.h"

namespace Velmar {

class LoadingShield : public SceneShield {
  RF_COMPONENT(LoadingShield)
 public:
  ringfall::platform::Ref<ringfall::platform::Image> icon;

  void Awake() override;
  // Ignored (callback and all) while the shield is fully shown or fading in; a
  // show during the fade-out shows it again and calls onComplete when its fade ends.
  void Show(bool loadingAnimationEnabled, float opacity, std::function<void()> onComplete = nullptr);
  void Hide();
  bool Spinning() const { return rotateTween.IsPlaying(); }
  void RemapReferences(const ringfall::platform::Remapper& r) override;

 private:
  ringfall::platform::Tween rotateTween;
  ringfall::platform::Tween iconTween;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::LoadingShield;
}
