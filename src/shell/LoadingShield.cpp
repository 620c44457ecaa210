#include "shell/LoadingShield.h"

#include "platform/scene/GameObject.h"

namespace Velmar {

using namespace ringfall::platform;

void LoadingShield::Awake() {
  // The image keeps its authored colour; only the icon's endless turn is made here.
  if (Image* i = icon.Get()) {
    rotateTween = Tween::RotateBy(i->transform(), {0, 0, -360.f}, 1.f).SetEase(Ease::Linear).SetLoops(-1);
    rotateTween.Pause();
  }
}

void LoadingShield::Show(bool loadingAnimationEnabled, float opacity, std::function<void()> onComplete) {
  // Fully shown or on its way in: nothing to do. On its way out: come back.
  if (gameObject()->activeSelf() && showing) return;
  SceneShield::Show(opacity, std::move(onComplete));
  Image* i = icon.Get();
  if (!i) return;
  i->gameObject()->SetActive(loadingAnimationEnabled);
  iconTween.Kill();
  if (loadingAnimationEnabled) {
    rotateTween.Restart();
    iconTween = Tween::Fade(i, 1.f, 0.5f);
  }
}

void LoadingShield::Hide() {
  if (!gameObject()->activeSelf()) return;
  SceneShield::Hide();
  Image* i = icon.Get();
  if (!i) return;
  iconTween.Kill();
  Tween spin = rotateTween;
  iconTween = Tween::Fade(i, 0.f, 0.5f).OnComplete([spin]() mutable { spin.Pause(); });
}

void LoadingShield::RemapReferences(const Remapper& r) {
  SceneShield::RemapReferences(r);
  r(icon);
}

}  // namespace Velmar
