/*
 * Runs the shop screen from opening to closing. Init pauses the game, OnEnable fills the slots and
 * starts listening for profile changes, and OnDisable ends the listening and stops a running fade.
 * Close and CloseForReload both go through BeginClosing, whose closing flag lets one of them
 * through per showing; they differ in whether the game resumes. The fades end in ReportIn and
 * ReportOut, which are called at once when there is nothing to fade.
 */
#include "shell/screens/UIShop.h"

#include "core/Gameplay.h"
#include "foundation/EventManager.h"
#include "platform/tween/Tween.h"
#include "player/Profile.h"
#include "player/ShopManager.h"
#include "shell/SceneManager.h"

namespace ringfall {

using namespace platform;

void UIShop::Init(const std::any&) {
  // The screen is kept after closing, so the flag is still true from the last showing; left set,
  // it would make BeginClosing refuse to close.
  closing = false;
  if (Gameplay* g = Gameplay::Instance()) g->Pause();
}

void UIShop::OnEnable() {
  Fill();
  // A purchase changes the coins and the skin in use: every slot and the
  // coin count follow, not only the slot that was tapped.
  if (EventManager* bus = EventManager::Instance()) {
    bus->Subscribe(EventType::CoinAmountChanged, EventCallback(this, &UIShop::OnProfileChanged));
    bus->Subscribe(EventType::BallSkinChanged, EventCallback(this, &UIShop::OnProfileChanged));
  }
}

void UIShop::OnDisable() {
  if (EventManager* bus = EventManager::Instance()) {
    bus->Unsubscribe(EventType::CoinAmountChanged, EventCallback(this, &UIShop::OnProfileChanged));
    bus->Unsubscribe(EventType::BallSkinChanged, EventCallback(this, &UIShop::OnProfileChanged));
  }
  if (CanvasGroup* group = canvasGroup.Get()) Tween::KillAll(group);
}

void UIShop::Fill() {
  const ShopManager* shop = ShopManager::Instance();
  const std::vector<BallSkin>* skins = shop ? &shop->BallSkins() : nullptr;
  for (size_t i = 0; i < kSlots && i < targetItems.size(); ++i) {
    ShopItemView* slot = targetItems[i].Get();
    if (!slot) continue;
    // With 5 skins, slots 0 to 4 take data and slots 5 to 20 are reset, so nothing from an earlier
    // showing lingers.
    if (skins && i < skins->size())
      slot->data = static_cast<const ShopItemData&>((*skins)[i]);
    else
      slot->data.reset();
    slot->Refresh();
  }
  RefreshCoins();
}

void UIShop::OnProfileChanged(const std::any&) {
  for (auto& slot : targetItems)
    if (ShopItemView* s = slot.Get()) s->Refresh();
  RefreshCoins();
}

void UIShop::RefreshCoins() {
  Profile* profile = Profile::Instance();
  if (Text* t = coinText.Get()) t->SetText(std::to_string(profile ? profile->CoinAmount() : 0));
}

bool UIShop::BeginClosing() {
  // One way out per showing: a second tap while the screen goes changes nothing.
  if (closing) return false;
  closing = true;
  // AnimateIn turns this on again at the next showing.
  if (CanvasGroup* group = canvasGroup.Get()) group->SetInteractable(false);
  if (SceneManager* screens = SceneManager::Instance()) screens->CloseScene(SceneID::Shop);
  return true;
}

void UIShop::Close() {
  // Resuming only on the first close matters after CloseForReload: a late back press must not set
  // the game going while its level reloads.
  if (!BeginClosing()) return;
  if (Gameplay* g = Gameplay::Instance()) g->Resume();
}

void UIShop::CloseForReload() { BeginClosing(); }

void UIShop::OnBackButtonPressed() { Close(); }

void UIShop::AnimateIn() {
  CanvasGroup* group = canvasGroup.Get();
  if (!group) {
    ReportIn();
    return;
  }
  group->SetInteractable(true);
  group->SetAlpha(0.f);
  Tween::Fade(group, 1.f, kFade).OnComplete([this] { ReportIn(); });
}

void UIShop::AnimateOut() {
  CanvasGroup* group = canvasGroup.Get();
  // Already put away (a video's reward arriving after the shop closed): nothing to fade.
  if (!group || !gameObject()->activeInHierarchy()) {
    ReportOut();
    return;
  }
  Tween::Fade(group, 0.f, kFade).OnComplete([this] { ReportOut(); });
}

void UIShop::RemapReferences(const Remapper& r) {
  for (auto& slot : targetItems) r(slot);
  r(coinText);
  r(canvasGroup);
}

}  // namespace ringfall
