/*
 * Moves a popup in or out and tells the scene manager when that is over, since the manager's queue
 * waits for the report. The base class reports at once. The flying kind sets up a clock in
 * AnimateIn or AnimateOut and enables itself; Update then slides the target and reports after
 * disabling itself again.
 */
#include "shell/PopupAnimation.h"

#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "shell/SceneManager.h"

namespace Velmar {

using namespace ringfall::platform;

void PopupAnimation::AnimateIn() { ReportIn(); }
void PopupAnimation::AnimateOut() { ReportOut(); }

void PopupAnimation::ReportIn() {
  if (auto* m = SceneManager::Instance()) m->OnSceneAnimatedIn(popup.Get());
}

void PopupAnimation::ReportOut() {
  if (auto* m = SceneManager::Instance()) m->OnSceneAnimatedOut(popup.Get());
}

void PopupAnimation::RemapReferences(const Remapper& r) { r(popup); }

void PopupFlyingAnimation::Awake() { SetEnabled(false); }

void PopupFlyingAnimation::Place(Vector2 p) {
  Transform* t = target.Get();
  if (!t) return;
  if (auto* rt = t->gameObject()->GetComponent<RectTransform>())
    rt->SetAnchoredPosition(p);
  else
    t->SetLocalPosition({p.x, p.y, 0.f});
}

void PopupFlyingAnimation::AnimateIn() {
  if (!target.Get() || duration <= 0.f) {
    ReportIn();
    return;
  }
  Place(from);
  time = 0;
  direction = 1;
  targetTime = duration;
  animating = true;
  SetEnabled(true);
}

void PopupFlyingAnimation::AnimateOut() {
  if (!target.Get() || duration <= 0.f) {
    ReportOut();
    return;
  }
  Place(to);
  time = duration;
  direction = -1;
  targetTime = 0;
  animating = true;
  SetEnabled(true);
}

void PopupFlyingAnimation::Update() {
  if (!animating) return;
  time += Time::smoothDeltaTime() * direction;
  // One test serves both ways: inward it reads time > duration, outward -time > 0.
  bool finished = direction * time > targetTime;
  if (finished) time = targetTime;
  // At 0.25 s of 0.5 s, k is 0.5 and its square 0.25, so a slide from -2200 to 0 stands at -550.
  float k = 1.f - time / duration;
  k *= k;
  Place(to + (from - to) * k);
  if (!finished) return;
  animating = false;
  SetEnabled(false);
  if (direction > 0)
    ReportIn();
  else
    ReportOut();
}

void PopupFlyingAnimation::RemapReferences(const Remapper& r) {
  PopupAnimation::RemapReferences(r);
  r(target);
}

}  // namespace Velmar
