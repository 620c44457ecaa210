/*
 * One tween serves both directions, so showing and hiding share its state, and the object stays
 * active from the start of a show until a hide's fade ends.
 */
#include "shell/SceneShield.h"

#include "platform/scene/GameObject.h"

namespace Velmar {

using namespace ringfall::platform;

void SceneShield::Awake() {
  if (Image* img = image.Get()) img->SetColor({0, 0, 0, 0});
}

void SceneShield::Show(float opacity, std::function<void()> onComplete) {
  gameObject()->SetActive(true);
  showing = true;
  // A fade still running would finish later and undo this one: replace it.
  tween.Kill();
  Image* img = image.Get();
  if (!img) {
    // With nothing to fade, the callback still runs, at once, so a caller waiting for the cover
    // goes on.
    if (onComplete) onComplete();
    return;
  }
  tween = Tween::Fade(img, opacity, 0.5f);
  if (onComplete) tween.OnComplete(std::move(onComplete));
}

void SceneShield::Hide() {
  showing = false;
  tween.Kill();
  Image* img = image.Get();
  if (!img) {
    gameObject()->SetActive(false);
    return;
  }
  GameObject* obj = gameObject();
  // Deactivating any earlier would cut the fade short.
  tween = Tween::Fade(img, 0.f, 0.5f).OnComplete([obj] { obj->SetActive(false); });
}

void SceneShield::RemapReferences(const Remapper& r) { r(image); }

}  // namespace Velmar
