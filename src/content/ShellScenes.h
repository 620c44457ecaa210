#pragma once
// The shell's engine scenes: the boot scene "GameManager" (the scene manager
// with its splash and shields, the one event system, the game manager) and the
// screens "Home", "Rate", "Exit", each one root holding its screen component,
// laid out for the 1080 x 1920 canvas.
#include "platform/core/Engine.h"

namespace ringfall::content {

void RegisterShellScenes(platform::Engine& engine);
// Starts the game: the boot scene loads on the next frame and takes it from there.
void LoadBootScene(platform::Engine& engine);

}  // namespace ringfall::content
