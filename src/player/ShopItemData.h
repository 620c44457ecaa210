#pragma once
#include <string>

namespace ringfall {

// One item of the shop, as authored in the catalogue.
struct ShopItemData {
  std::string id;         // unique; stored in the profile and used in analytics event names
  int price = 0;          // > 0: price in coins; < 0: unlocked by a rewarded video; 0: not sold
  std::string image;      // sprite name, loaded as "Sprites/" + image
  int levelToUnlock = 0;  // > 0: available once the profile's level reaches it; 0: no level needed
  int order = 0;          // display and lookup order, ascending

  bool operator==(const ShopItemData&) const = default;
};

}  // namespace ringfall
