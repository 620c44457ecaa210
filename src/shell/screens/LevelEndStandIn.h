#pragma once
// Until the level-complete and revive screens exist, the end of a level goes
// straight on to the next game: cover the screen, close this one and reload
// the gameplay screen (after a short pause, so a lost run's explosion is seen).
#include "shell/SceneBase.h"

namespace Velmar {

class LevelEndStandIn : public Scene {
  RF_COMPONENT(LevelEndStandIn)
 public:
  LevelEndStandIn() { aliveAfterClose = false; }
  float delay = 0.f;  // seconds of real time before the cover comes
  void Init(const std::any&) override;

 private:
  void NextGame();
};

}  // namespace Velmar
