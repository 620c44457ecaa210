/*
 * Draws one shop slot from its optional item and carries out the choices made on it. Refresh
 * rebuilds the whole look from the item, the Profile and the answers of Owned and Active, so it
 * has to run again after a change to them. Buying and a watched video both end in Collect, which
 * for balls stores the skin in the Profile and goes on to Select. Select queues the gameplay
 * reload and closes the shop.
 */
#include "shell/screens/ShopItemView.h"

#include "platform/core/Resources.h"
#include "platform/log/Debug.h"
#include "platform/scene/GameObject.h"
#include "player/Profile.h"
#include "services/Ads.h"
#include "services/Analytics.h"
#include "shell/SceneManager.h"
#include "shell/screens/UIShop.h"

namespace ringfall {

using namespace platform;

namespace {
void Show(GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}
void Log(const std::string& name) {
  if (Analytics* a = Analytics::Instance()) a->LogEvent(name);
}
}  // namespace

// A missing picture is logged and returned as null, so callers must accept null.
std::shared_ptr<Sprite> ShopItemView::Picture(const ShopItemData& item) {
  const std::string path = "Sprites/" + item.image;
  std::shared_ptr<Sprite> sprite = Engine::Current().resources().LoadShared<Sprite>(path);
  if (!sprite) Debug::LogError("The picture \"" + path + "\" of \"" + item.id + "\" is missing");
  return sprite;
}

void ShopItemView::Set(std::optional<ShopItemData> item) {
  data = std::move(item);
  Refresh();
}

// Everything optional is hidden first and each branch turns on only what it needs, so a slot given
// another item keeps nothing of the last one.
void ShopItemView::Refresh() {
  Show(levelText ? levelText->gameObject() : nullptr, false);
  Show(selectButton.Get(), false);
  Show(selectedIcon.Get(), false);
  Show(buyButton ? buyButton->gameObject() : nullptr, false);
  Show(adButton.Get(), false);
  Show(comingSoon.Get(), false);
  Show(lockIcon.Get(), false);
  Image* picture = image.Get();
  if (!data) {
    Show(picture ? picture->gameObject() : nullptr, false);
    Show(comingSoon.Get(), true);
    return;
  }
  const ShopItemData& item = *data;
  if (picture) {
    picture->SetSprite(Picture(item));
    // Undoes the locked tint a previous refresh may have left.
    picture->SetColor(Color::White());
    picture->gameObject()->SetActive(true);
  }
  if (!Owned(item.id)) {
    // Reaching the level makes an item selectable without its being owned: with levelToUnlock 10,
    // level 9 stays locked and level 10 passes. Zero or less means no level rule, so it never
    // counts as reached.
    const bool levelReached = item.levelToUnlock > 0 && [&] {
      Profile* profile = Profile::Instance();
      return profile && profile->Level() >= item.levelToUnlock;
    }();
    if (!levelReached) {
      // Locked: the picture darkened under a padlock, what it takes below.
      if (picture) picture->SetColor(kLockedTint);
      Show(lockIcon.Get(), true);
      // A level rule hides any price. Without one, a positive price is in coins, a negative one
      // means a video, and zero shows the padlock alone.
      if (item.levelToUnlock > 0) {
        if (Text* t = levelText.Get()) {
          t->SetText("Level " + std::to_string(item.levelToUnlock));
          t->gameObject()->SetActive(true);
        }
      } else if (item.price > 0) {
        if (Text* t = priceText.Get()) t->SetText(std::to_string(item.price));
        if (Button* b = buyButton.Get()) {
          Profile* profile = Profile::Instance();
          // Taken at refresh time only; a later change in coins shows at the next Refresh.
          b->SetInteractable(profile && profile->CoinAmount() >= item.price);
          b->gameObject()->SetActive(true);
        }
      } else if (item.price < 0) {
        Show(adButton.Get(), true);
      }
      return;
    }
  }
  const bool active = Active(item.id);
  Show(selectedIcon.Get(), active);
  Show(selectButton.Get(), !active);
}

// Climbs from the slot itself to the nearest UIShop above it; null when the slot hangs outside a
// shop.
UIShop* ShopItemView::Shop() const {
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* shop = t->gameObject()->GetComponent<UIShop>()) return shop;
  return nullptr;
}

void ShopItemView::Select() {
  UIShop* shop = Shop();
  if (shop && shop->Closing() && shop->gameObject()->activeInHierarchy()) return;  // one choice per showing
  // Choosing the skin already in use changes nothing in the Profile, but still reloads the game
  // and closes the shop.
  if (data && !Active(data->id)) SetActive(data->id);
  SceneManager* screens = SceneManager::Instance();
  if (!screens) return;
  screens->ReloadScene(SceneID::Gameplay);
  if (shop)
    shop->CloseForReload();
  else
    screens->CloseScene(SceneID::Shop);
}

void ShopItemView::Buy() {
  if (!data || data->price <= 0) return;
  Profile* profile = Profile::Instance();
  // The balance is checked again because the button's state may be old. Exactly enough is
  // accepted: 100 coins at price 100 leave 0.
  if (!profile || profile->CoinAmount() < data->price) return;
  profile->SetCoinAmount(profile->CoinAmount() - data->price);
  Collect(data->id);
  Refresh();
}

void ShopItemView::WatchAd() {
  if (!data) return;
  Ads* ads = Ads::Instance();
  if (!ads) return;
  Ref<ShopItemView> self(this);
  // A copy, so the reward goes to the item the video was started for.
  const std::string id = data->id;
  ads->ShowRewardedVideo("SkinShop", [self, id](RewardedVideoState state) {
    // The slot may be gone (or show another item) by the time the video ends.
    if (ShopItemView* view = self.Get()) view->OnRewardedVideo(id, state);
  });
}

void ShopItemView::OnRewardedVideo(const std::string& itemId, RewardedVideoState state) {
  // Any other outcome grants nothing and leaves the slot as it was.
  if (state != RewardedVideoState::Watched) return;
  Log("character_unlock_by_ad_" + itemId);
  Collect(itemId);
  Refresh();
}

// These defaults treat every item as owned and in use, so a plain slot shows the selected icon and
// no select button.
bool ShopItemView::Owned(const std::string&) { return true; }
bool ShopItemView::Active(const std::string&) { return true; }
void ShopItemView::SetActive(const std::string&) {}
void ShopItemView::Collect(const std::string&) {}

void ShopItemView::RemapReferences(const Remapper& r) {
  r(image);
  r(priceText);
  r(selectButton);
  r(selectedIcon);
  r(buyButton);
  r(adButton);
  r(comingSoon);
  r(levelText);
  r(lockIcon);
}

// Without a Profile nothing is owned, and the level test in Refresh fails too, so the slot shows
// as locked.
bool BallShopItemView::Owned(const std::string& itemId) {
  Profile* profile = Profile::Instance();
  return profile && profile->BallSkinOwned(itemId);
}

bool BallShopItemView::Active(const std::string& itemId) {
  Profile* profile = Profile::Instance();
  return profile && profile->BallSkinName() == itemId;
}

void BallShopItemView::SetActive(const std::string& itemId) {
  Log("character_select_" + itemId);
  if (Profile* profile = Profile::Instance()) profile->SetBallSkinName(itemId);
}

void BallShopItemView::Collect(const std::string& itemId) {
  Log("character_buy_" + itemId);
  if (Profile* profile = Profile::Instance()) {
    profile->AddBallSkin(itemId);
    profile->SetBallSkinName(itemId);
  }
  // After a purchase the new skin is already active here, so Select skips SetActive and no select
  // event is logged.
  Select();
}

}  // namespace ringfall
