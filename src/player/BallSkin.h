#pragma once
#include <string>

#include "platform/math/Math.h"
#include "player/ShopItemData.h"

namespace ringfall {

// A ball skin of the catalogue: the shop item plus what the ball needs to wear it.
struct BallSkin : ShopItemData {
  std::string ballAsset;  // full resource path of the ball's model template ("Balls/...")
  platform::Color color;  // colour of the ball's trail
  std::string material;   // the ball's shards use "Materials/" + material

  bool operator==(const BallSkin&) const = default;
};

}  // namespace ringfall
