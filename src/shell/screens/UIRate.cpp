/*
 * Turns a star choice into a logged rating, a thank-you and a delayed close. Picking a star
 * enables the rate button; rating swaps the buttons and starts a one-second timer. The closing
 * flag blocks a second rating while that timer runs, and hiding the popup clears the flag and
 * kills the timer.
 */
#include "shell/screens/UIRate.h"

#include "BuildSettings.h"
#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"
#include "services/Analytics.h"
#include "shell/SceneManager.h"

namespace Velmar {

using namespace ringfall;
using namespace ringfall::platform;

namespace {
void Show(const Ref<Button>& b, bool shown) {
  if (Button* button = b.Get()) button->gameObject()->SetActive(shown);
}
}  // namespace

std::string UIRate::StoreAddress() {
  return std::string(build::kStoreUrl) + "/store/apps/details?id=" + Application::identifier();
}

void UIRate::OnEnable() {
  for (auto& s : stars)
    if (Image* img = s.Get()) img->SetColor(gray);
  Show(closeButton, true);
  Show(rateButton, true);
  if (Button* b = rateButton.Get()) b->SetInteractable(false);
  Show(thankButton, false);
}

void UIRate::OnDisable() {
  // The delayed close belongs to this showing of the popup; it must never
  // close whatever popup is on top later.
  closing = false;
  // Finds the delay by its owner: Rate starts it with this same object.
  Tween::KillAll(this);
}

void UIRate::ClickStar(int index) {
  if (index < 0 || index > 4) return;
  // The index counts from 0 and the rating from 1: index 3 gives a count of 4 and colours stars 0
  // to 3 yellow, the last one gray.
  count = index + 1;
  for (int i = 0; i < 5; ++i)
    if (Image* img = stars[static_cast<size_t>(i)].Get()) img->SetColor(i <= index ? yellow : gray);
  if (Button* b = rateButton.Get()) b->SetInteractable(true);
}

void UIRate::Rate() {
  if (closing || count < 1) return;
  if (auto* a = Analytics::Instance()) a->LogEvent("rate_" + std::to_string(count));
  Show(closeButton, false);
  if (Button* b = rateButton.Get()) b->SetInteractable(false);
  Show(rateButton, false);
  Show(thankButton, true);
  // Set before the delay starts, because its callback gives up when the flag is down.
  closing = true;
  Tween::Delay(this, 1.f).OnComplete([this] {
    if (!closing) return;
    closing = false;
    // Only while this popup is the one on top.
    SceneManager* m = SceneManager::Instance();
    if (m && !m->VisiblePopups().empty() && m->VisiblePopups().back().Get() == this) m->ClosePopup();
  });
  if (count > 3) Application::OpenURL(StoreAddress());
}

void UIRate::Close() {
  if (auto* m = SceneManager::Instance()) m->ClosePopup();
}

void UIRate::RemapReferences(const Remapper& r) {
  for (auto& s : stars) r(s);
  r(closeButton);
  r(rateButton);
  r(thankButton);
}

}  // namespace Velmar
