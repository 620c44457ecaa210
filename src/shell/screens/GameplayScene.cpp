#include "shell/screens/GameplayScene.h"

#include <cstdlib>

#include "foundation/EventManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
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

void GameplayScene::Update() {
  // The restart button belongs to play: not while the home screen lies over the level.
  GameObject* restart = restartButton.Get();
  SceneManager* screens = SceneManager::Instance();
  if (!restart || !screens) return;
  SceneBase* home = screens->GetLoadedScene(SceneID::Home);
  bool show = !(home && home->gameObject()->activeInHierarchy());
  if (restart->activeSelf() != show) restart->SetActive(show);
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
  if (auto* t = avaibleItemText.Get()) t->SetText(std::to_string(std::abs(item->levelToUnlock - profile->Level())));
  if (auto* img = avaibleItemImage.Get()) {
    auto picture = Engine::Current().resources().LoadShared<Sprite>("Sprites/" + item->image);
    img->SetSprite(picture);
    img->SetEnabled(picture != nullptr);  // no white square for a skin without a picture
  }
  if (rt) Tween::AnchorPosX(rt, kBadgeShownX, 0.5f);
  if (auto* sound = SoundManager::Instance()) sound->PlaySFX("new_item", 1.f);
}

void GameplayScene::OnAvaibleItemClicked() {
  if (!avaibleItem) return;
  if (auto* m = SceneManager::Instance()) m->OpenPopup(SceneID::ShowItemPopup, *avaibleItem);
}

void GameplayScene::Restart() {
  if (auto* m = SceneManager::Instance()) m->ReloadScene(SceneID::Gameplay);
}

void GameplayScene::RemapReferences(const Remapper& r) {
  r(avaibleItemText);
  r(avaibleItemImage);
  r(avaibleItemRT);
  r(restartButton);
}

}  // namespace Velmar
