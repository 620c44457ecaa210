#pragma once
#include <vector>

#include "platform/scene/Component.h"
#include "player/BallSkin.h"

namespace ringfall {

// The skin catalogue as authored: the component of the "ShopData" template.
class ShopData : public platform::MonoBehaviour {
  RF_COMPONENT(ShopData)
 public:
  std::vector<BallSkin> ballSkins;
};

}  // namespace ringfall
