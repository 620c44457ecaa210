#pragma once
// A player that never gets tired: every frame it looks at what a player sees —
// the rings below the ball, which slices of them are dark, how fast the tower
// turns, whether the ball is on fire — and decides whether to hold or release.
// It plays through the same touches a person makes.
#include "platform/input/Input.h"

namespace ringfall {
class Gameplay;
}

namespace ringfall::app {

class Bot {
 public:
  // True when the finger should be down during the next frames.
  bool WantsHold(const Gameplay& game) const;

  // Reads the game after a frame and feeds the touch for the next one.
  void Drive(const Gameplay& game, platform::InputState& input);
  void Reset() {
    holding_ = false;
    cooldown_ = 0;
  }
  bool Holding() const { return holding_; }

 private:
  bool holding_ = false;
  int cooldown_ = 0;  // frames until the finger may go down again
};

}  // namespace ringfall::app
