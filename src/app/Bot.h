#pragma once
// A player that never gets tired: every frame it looks at what a player sees —
// the rings below the ball, which slices of them are dark, how fast the tower
// turns, whether the ball is on fire — and decides whether to hold or release.
// It plays through the same touches a person makes.
#include <vector>

#include "platform/input/Input.h"

namespace ringfall {
class Gameplay;
}

namespace ringfall::app {

// What a smashing ball will meet on its way down: a ring it reaches `when`
// seconds from now, and whether the slice it lands on breaks then (glass, or any
// slice while the fire outlasts the contact).
struct Contact {
  float when = 0;
  bool breaks = false;
};

// The next `maxRings` contacts from the top ring down, for a smash that starts
// `delay` seconds from now from the ball's present height; contacts later than
// `horizon` seconds are left out (the first one is always given). With `slack`,
// a contact breaks only if it would as well that many seconds early or late. False when
// there is no attempt being played to look at. An empty list with true: no ring
// is left, so the next smash wins.
bool ForeseeContacts(const Gameplay& game, float delay, int maxRings, float horizon, std::vector<Contact>& out,
                     float slack = 0.f);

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
  mutable std::vector<Contact> contacts_;
};

// Where the bot and the player model put their finger: the middle of the screen,
// a little below the centre, away from every button.
platform::Vector2 PlayTouchPoint(const platform::InputState& input);

}  // namespace ringfall::app
