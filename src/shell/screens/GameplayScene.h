#pragma once
// The screen the level, the ball and the in-game controls hang under.
// Reloading it is how every new game starts, so it never survives closing.
// The back key does nothing during play.
#include "shell/SceneBase.h"

namespace Velmar {

class GameplayScene : public Scene {
  RF_COMPONENT(GameplayScene)
 public:
  GameplayScene() { aliveAfterClose = false; }
  void Init(const std::any&) override {}
  void OnBackButtonPressed() override {}
};

}  // namespace Velmar

namespace ringfall {
using Velmar::GameplayScene;
}
