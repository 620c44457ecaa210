#include "shell/screens/GameplayScene.h"

#include <cstdlib>

#include "core/Gameplay.h"
#include "foundation/EventManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "player/Profile.h"
#include "player/ShopManager.h"
#include "services/SoundManager.h"
#include "shell/SceneManager.h"

namespace Velmar {

using namespace ringfall;
using namespace ringfall::platform;

void GameplayScene::Init(const std::any&) {
  if (auto* events = EventManager::Instance())
    events->Subscribe(EventType::AvaibleItem, EventCallback(this, &GameplayScene::ShowItem));
  if (auto* rt = avaibleItemRT.Get()) rt->SetAnchoredPosition(kBadgeHidden);
  showingItem = false;
}

void GameplayScene::OnDisable() {
  if (EventManager::IsShuttingDown()) return;
  if (auto* events = EventManager::Instance())
    events->Unsubscribe(EventType::AvaibleItem, EventCallback(this, &GameplayScene::ShowItem));
}

bool GameplayScene::ButtonsAct() const {
  // The in-game buttons belong to play: not under the splash, the home screen,
  // any full screen or popup, nor once the run is won or lost. Nor while the
  // screens change: a screen on its way or asked for (home for a new game, the
  // shop after the skin popup) would come over whatever the button started.
  SceneManager* screens = SceneManager::Instance();
  Gameplay* game = Gameplay::Instance();
  if (!screens || !game || !(game->IsPlaying() || game->IsPaused())) return false;
  if (screens->SplashShown() || screens->Busy() || screens->QueuedActions() > 0) return false;
  if (!screens->VisiblePopups().empty()) return false;
  const auto& scenes = screens->VisibleScenes();
  return !scenes.empty() && scenes.back().Get() == this;
}

void GameplayScene::Update() {
  const bool act = ButtonsAct();
  if (GameObject* restart = restartButton.Get(); restart && restart->activeSelf() != act) restart->SetActive(act);
  if (RectTransform* rt = avaibleItemRT.Get())
    if (auto* badge = rt->gameObject()->GetComponent<Button>(); badge && badge->interactable() != act) {
      badge->SetInteractable(act);
      // Nor does it catch a touch then: under home, a tap where the badge shows
      // must reach home (which closes and plays), not stop on the badge.
      if (auto* hit = rt->gameObject()->GetComponent<Image>()) hit->SetRaycastTarget(act);
    }
  // The levels left count down as levels are won (the badge stays up under the
  // level-complete screen); the skin reached, the badge has nothing to offer.
  Profile* profile = Profile::Instance();
  if (!showingItem || !avaibleItem || !profile) return;
  const int left = avaibleItem->levelToUnlock - profile->Level();
  if (left == levelsLeftShown) return;
  levelsLeftShown = left;
  if (left > 0) {
    if (auto* t = avaibleItemText.Get()) t->SetText(std::to_string(left));
  } else if (RectTransform* rt = avaibleItemRT.Get()) {
    Tween::AnchorPosX(rt, kBadgeHidden.x, 0.5f);
  }
}

void GameplayScene::ShowItem(const std::any&) {
  ShopManager* shop = ShopManager::Instance();
  Profile* profile = Profile::Instance();
  const ShopItemData* item = shop && profile ? shop->GetNearItem(profile->Level()) : nullptr;
  RectTransform* rt = avaibleItemRT.Get();
  if (!item) {
    if (rt) rt->SetAnchoredPosition(kBadgeHidden);
    return;
  }
  if (showingItem) return;
  avaibleItem = *item;
  showingItem = true;
  levelsLeftShown = std::abs(item->levelToUnlock - profile->Level());
  if (auto* t = avaibleItemText.Get()) t->SetText(std::to_string(levelsLeftShown));
  if (auto* img = avaibleItemImage.Get()) {
    auto picture = Engine::Current().resources().LoadShared<Sprite>("Sprites/" + item->image);
    img->SetSprite(picture);
    img->SetEnabled(picture != nullptr);  // no white square for a skin without a picture
  }
  if (rt) Tween::AnchorPosX(rt, kBadgeShownX, 0.5f);
  if (auto* sound = SoundManager::Instance()) sound->PlaySFX("new_item", 1.f);
}

// Both buttons ask again on the press itself: it may come in the same frame as
// the request that changes the screens, before Update has put them away.
void GameplayScene::OnAvaibleItemClicked() {
  if (!avaibleItem || !ButtonsAct()) return;
  if (auto* m = SceneManager::Instance()) m->OpenPopup(SceneID::ShowItemPopup, *avaibleItem);
}

void GameplayScene::Restart() {
  if (!ButtonsAct()) return;
  if (auto* m = SceneManager::Instance()) m->ReloadScene(SceneID::Gameplay);
}

void GameplayScene::RemapReferences(const Remapper& r) {
  r(avaibleItemText);
  r(avaibleItemImage);
  r(avaibleItemRT);
  r(restartButton);
}

}  // namespace Velmar
