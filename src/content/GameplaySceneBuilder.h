#pragma once
// The "Gameplay" engine scene: the controller with its tower parent, the ball with
// its shards, trail, fire and gauge, the cameras, the background, the colour
// themes, the labels and the win effect.
#include "platform/core/Engine.h"

namespace ringfall::content {

// Registers the scene with the pictures and the tuning panel it is built with.
void RegisterGameplayScene(platform::Engine& engine);

}  // namespace ringfall::content
