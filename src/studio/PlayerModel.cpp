#include "studio/PlayerModel.h"

#include <algorithm>
#include <cmath>

#include "core/Ball.h"
#include "core/Gameplay.h"

namespace ringfall::studio {

using namespace platform;

namespace {
constexpr float kFrame = 1.f / 60.f;
// How far ahead the model looks at most, in rings.
constexpr int kMaxRingsAhead = 24;
// The model keeps this many standard deviations of its timing error between a
// ring it must not meet held and the moment it means to let go.
constexpr float kSafetySpread = 1.5f;
}  // namespace

PlayerModel::PlayerModel(PlayerModelSettings settings, uint64_t seed)
    : settings_(settings), state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}

uint64_t PlayerModel::NextBits() {
  // splitmix64: small, fast and the same on every platform.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double PlayerModel::NextGaussian() {
  // Box-Muller from two uniform numbers in (0, 1].
  double u1 = (static_cast<double>(NextBits() >> 11) + 1.0) / 9007199254740992.0;
  double u2 = static_cast<double>(NextBits() >> 11) / 9007199254740992.0;
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

bool PlayerModel::WantsHold(const Gameplay& game) {
  const float r = settings_.reaction;
  const float margin = kSafetySpread * settings_.jitter + kFrame;
  const Ball* ball = game.GetBall();
  if (!ball) return false;
  if (holding_) {
    // Down: every ring met before a release decided now lands must break.
    // Letting go is always safe (a released ball bounces off whatever it meets).
    if (!app::ForeseeContacts(game, 0.f, kMaxRingsAhead, r + margin, contacts_, margin)) return false;
  } else {
    // Up: a touch decided now starts a smash `r` from now, and a release decided
    // on the frame after lands `r` after that; every ring met until then must break.
    const float delay = r + kFrame;
    if (!app::ForeseeContacts(game, delay, kMaxRingsAhead, delay + r + kFrame + margin, contacts_, margin))
      return false;
  }
  return std::all_of(contacts_.begin(), contacts_.end(), [](const app::Contact& c) { return c.breaks; });
}

void PlayerModel::Drive(const Gameplay& game, InputState& input) {
  ++frame_;
  const Vector2 point = app::PlayTouchPoint(input);
  if (pending_ && frame_ >= dueFrame_) {
    pending_ = false;
    if (pendingHold_)
      input.FingerDown(0, point);
    else
      input.FingerUp(0, point);
    holding_ = pendingHold_;
    return;  // a new press needs a frame of its own
  }
  if (pending_) return;
  bool want = WantsHold(game);
  if (want == holding_) return;
  // The finger lands a reaction time from now, early or late by the timing error;
  // never before the next frame.
  double delay = settings_.reaction + settings_.jitter * NextGaussian();
  int frames = static_cast<int>(std::lround(delay / kFrame));
  pending_ = true;
  pendingHold_ = want;
  dueFrame_ = frame_ + std::max(1, frames);
}

}  // namespace ringfall::studio
