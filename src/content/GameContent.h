#pragma once
// Everything the game needs registered on a new engine, in one call for the
// game, the studio's tools and the tests.
#include "platform/core/Engine.h"

namespace ringfall::content {

// The tower content, the skin catalogue, the sounds, the cross-promotion, the
// gameplay scene, the shell and shop screens and the ad creatives.
void RegisterGameContent(platform::Engine& engine);

}  // namespace ringfall::content
