#pragma once
// The shop's engine scenes, laid out for the 1080 x 1920 canvas: "Shop" (a header
// with the way back and the coins, the skins in a grid of 21 slots on round
// plates of the theme colour) and "ShowItemPopup" (a card with the skin that
// unlocks soon, the levels left and the way to the shop).
#include "platform/core/Engine.h"

namespace ringfall::content {

void RegisterShopScenes(platform::Engine& engine);

}  // namespace ringfall::content
