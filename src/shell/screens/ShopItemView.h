#pragma once
// One slot of the shop: shows one catalogue item and offers what the unlock
// rules allow (select it, buy it with coins, unlock it with a rewarded video)
// or only the level it needs. The base answers for an item kind without
// ownership; BallShopItemView is the slot of a ball skin.
#include <memory>
#include <optional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "player/ShopItemData.h"
#include "services/RewardedVideoState.h"

namespace ringfall {

class UIShop;

class ShopItemView : public platform::MonoBehaviour {
  RF_COMPONENT(ShopItemView)
 public:
  // Authored parts of the slot.
  platform::Ref<platform::Image> image;  // the item's picture
  platform::Ref<platform::Text> priceText;
  platform::Ref<platform::GameObject> selectButton;
  platform::Ref<platform::GameObject> selectedIcon;  // the outline of the slot in use
  platform::Ref<platform::Button> buyButton;
  platform::Ref<platform::GameObject> adButton;
  platform::Ref<platform::GameObject> comingSoon;
  platform::Ref<platform::Text> levelText;
  // Shown over the darkened picture while the item cannot be used yet (optional).
  platform::Ref<platform::GameObject> lockIcon;

  // The shown item; nothing for an empty slot.
  std::optional<ShopItemData> data;

  // The picture's tint while the item is locked.
  static constexpr platform::Color kLockedTint{0.38f, 0.38f, 0.42f, 1.f};

  // The item's picture, the sprite "Sprites/" + image; null (and an error
  // logged) when there is none.
  static std::shared_ptr<platform::Sprite> Picture(const ShopItemData& item);

  void Set(std::optional<ShopItemData> item);
  // Redraws the slot from the item and the profile.
  void Refresh();
  // Bound to the select, buy and video buttons.
  void Select();
  void Buy();
  void WatchAd();

  // Ownership of the item kind, in slot order: whether the item is owned, is
  // the one in use, make it the one in use, and take it as owned.
  virtual bool Owned(const std::string& itemId);
  virtual bool Active(const std::string& itemId);
  virtual void SetActive(const std::string& itemId);
  virtual void Collect(const std::string& itemId);

  void RemapReferences(const platform::Remapper& r) override;

 private:
  void OnRewardedVideo(const std::string& itemId, RewardedVideoState state);
  // The shop screen this slot belongs to, if any.
  UIShop* Shop() const;
};

class BallShopItemView : public ShopItemView {
  RF_COMPONENT(BallShopItemView)
 public:
  bool Owned(const std::string& itemId) override;
  bool Active(const std::string& itemId) override;
  void SetActive(const std::string& itemId) override;
  void Collect(const std::string& itemId) override;
};

}  // namespace ringfall
