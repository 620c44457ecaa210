/*
 * Runs the home screen: its buttons flip settings or open other screens, and a touch that misses
 * the UI closes it. Preference holds the sound and vibration settings; the toggles mirror it when
 * the screen is enabled and after each flip.
 */
#include "shell/screens/UIHome.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "player/Preference.h"
#include "shell/SceneManager.h"

namespace Velmar {

using namespace ringfall;
using namespace ringfall::platform;

void UIHome::OnEnable() {
  if (auto* r = rateButton.Get()) r->gameObject()->SetActive(true);
  Preference* pref = Preference::Instance();
  // Without a Preference the toggles keep the state they had.
  if (!pref) return;
  if (auto* t = sfxToggle.Get()) t->Set(pref->SfxOn());
  if (auto* t = vibrateToggle.Get()) t->Set(pref->VibrationOn());
}

void UIHome::Update() {
  if (!active || Input::touchCount() == 0) return;
  // Only the top screen's: home under the shop leaves the shop's touches alone.
  SceneManager* screens = SceneManager::Instance();
  if (!screens || screens->VisibleScenes().empty() || screens->VisibleScenes().back().Get() != this) return;
  Touch first = Input::GetTouch(0);
  // Began, moved and resting touches all count; a finger being lifted does not.
  if (first.phase == TouchPhase::Ended || first.phase == TouchPhase::Canceled) return;
  EventSystem* ui = EventSystem::current();
  // Without this, pressing a button such as the shop's would also close home.
  if (ui && ui->IsPointerOverGameObject(first.fingerId)) return;
  // Cleared first, so a finger still down next frame cannot request a second close.
  active = false;
  screens->CloseScene(SceneID::Home);
}

void UIHome::ToggleSfx() {
  Preference* pref = Preference::Instance();
  if (!pref) return;
  pref->SetSfxOn(!pref->SfxOn());
  if (auto* t = sfxToggle.Get()) t->Set(pref->SfxOn());
}

void UIHome::ToogleVibration() {
  Preference* pref = Preference::Instance();
  if (!pref) return;
  pref->SetVibrationOn(!pref->VibrationOn());
  if (auto* t = vibrateToggle.Get()) t->Set(pref->VibrationOn());
}

void UIHome::Shop() {
  // Additive leaves home open underneath, hence the top-screen check in Update.
  if (auto* m = SceneManager::Instance()) m->OpenScene(SceneID::Shop, {}, SceneOpenType::Additive);
}

void UIHome::Rate() {
  if (auto* m = SceneManager::Instance()) m->OpenPopup(SceneID::Rate);
}

void UIHome::OnBackButtonPressed() {
  // Where the game cannot quit (a page in a browser) there is nothing to ask.
  if (!Application::canQuit()) return;
  if (auto* m = SceneManager::Instance()) m->OpenPopup(SceneID::Exit);
}

void UIHome::RemapReferences(const Remapper& r) {
  r(sfxToggle);
  r(vibrateToggle);
  r(rateButton);
}

}  // namespace Velmar
