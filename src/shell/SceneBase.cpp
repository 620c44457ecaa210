/*
 * Gives screens their default behaviour: both animations report to the scene manager at once, or
 * do nothing when there is no manager, while a popup with a PopupAnimation set hands the animation
 * over and leaves the reporting to it.
 */
#include "shell/SceneBase.h"

#include "shell/PopupAnimation.h"
#include "shell/SceneManager.h"

namespace Velmar {

void SceneBase::Init(const std::any&) {}
void SceneBase::OnBackButtonPressed() {}
void SceneBase::AnimateIn() { ReportIn(); }
void SceneBase::AnimateOut() { ReportOut(); }

void SceneBase::ReportIn() {
  if (auto* m = SceneManager::Instance()) m->OnSceneAnimatedIn(this);
}

void SceneBase::ReportOut() {
  if (auto* m = SceneManager::Instance()) m->OnSceneAnimatedOut(this);
}

void Popup::AnimateIn() {
  if (PopupAnimation* a = animation.Get())
    a->AnimateIn();
  else
    ReportIn();
}

void Popup::AnimateOut() {
  if (PopupAnimation* a = animation.Get())
    a->AnimateOut();
  else
    ReportOut();
}

void Popup::RemapReferences(const ringfall::platform::Remapper& r) { r(animation); }

}  // namespace Velmar
