#pragma once
// A player who is only human: it looks at the same tower as the bot, but its
// finger moves a reaction time after it decides, give or take a timing error, so
// it sometimes stays down a moment too long and meets a dark slice, as people do.
//
// It plans for its own slowness: it presses only when every ring it will meet
// before it can let go again breaks, and lets go as soon as a ring it could still
// avoid would not. The timing error is drawn from its own random source (seeded
// per game), so the game's random source — and with it the tower — is the same
// as in a run with the bot.
#include <cstdint>
#include <vector>

#include "app/Bot.h"
#include "platform/input/Input.h"

namespace ringfall::studio {

struct PlayerModelSettings {
  // Seconds from a decision to the finger's touch or release. Touch reaction to
  // an expected event is a little under a fifth of a second for most people.
  float reaction = 0.18f;
  // Standard deviation of the timing error of each touch and release, seconds.
  float jitter = 0.05f;
};

class PlayerModel {
 public:
  PlayerModel(PlayerModelSettings settings, uint64_t seed);

  // Reads the game after a frame and feeds the touch for the next one, if one
  // the model decided on earlier is due.
  void Drive(const Gameplay& game, platform::InputState& input);
  bool Holding() const { return holding_; }
  const PlayerModelSettings& Settings() const { return settings_; }

 private:
  // The finger the model wants once a move decided now has landed.
  bool WantsHold(const Gameplay& game);
  double NextGaussian();
  uint64_t NextBits();

  PlayerModelSettings settings_;
  uint64_t state_;
  int frame_ = 0;
  bool holding_ = false;
  bool pending_ = false;  // a move is on its way; the model waits for it before deciding again
  int dueFrame_ = 0;
  bool pendingHold_ = false;
  std::vector<app::Contact> contacts_;
};

}  // namespace ringfall::studio
