#pragma once
// The skin catalogue at run time and the questions the game asks of it.
#include <string_view>
#include <vector>

#include "foundation/Singleton.h"
#include "platform/core/Object.h"
#include "player/BallSkin.h"
#include "player/ShopData.h"

namespace ringfall {

class ShopManager : public Singleton<ShopManager> {
  RF_COMPONENT(ShopManager)
 public:
  // The catalogue. When it is not set before the manager wakes, a copy of the
  // "ShopData" template is placed under the manager's object and used.
  platform::Ref<ShopData> data;

  // Loads the catalogue when needed and sorts it by `order` (stable: equal
  // orders keep their authored order).
  void Awake() override;
  void RemapReferences(const platform::Remapper& remap) override { remap(data); }

  // The sorted catalogue; empty when there is none.
  const std::vector<BallSkin>& BallSkins() const;

  // The lookups below return a pointer into the catalogue, valid while the
  // catalogue object lives, or null for "nothing".

  // The skin with exactly this id; else the first skin; null only when the catalogue is empty.
  const BallSkin* GetBallSkin(std::string_view id) const;
  // Whether GetBallSkin finds a skin: true for any id while the catalogue is not empty.
  bool HasBallSkin(std::string_view itemId) const;
  // The first skin tied to exactly this level (skins with levelToUnlock 0 never match).
  const ShopItemData* GetItemByLevel(int level) const;
  // The first skin whose levelToUnlock is the profile's level / the profile's level + 1.
  const BallSkin* GetNewBall() const;
  const BallSkin* GetNextBall() const;
  // The first skin, in catalogue order, that a level in (level, level + 3] unlocks.
  const ShopItemData* GetNearItem(int level) const;

 private:
  const BallSkin* FirstWithLevel(long long levelToUnlock) const;
};

}  // namespace ringfall
