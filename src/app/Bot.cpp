#include "app/Bot.h"

#include <algorithm>
#include <cmath>

#include "core/Config.h"
#include "core/Fragment.h"
#include "core/Gameplay.h"
#include "core/Layer.h"

namespace ringfall::app {

using namespace platform;

namespace {
// Frames between deciding and the ball acting on it: the touch reaches the game
// on the next frame, after that frame's ball step.
constexpr int kLatencyFrames = 2;
// While smashing, how many rings past the next contact must be clear to stay down.
constexpr int kLookAheadRings = 2;

// Whether glass will be under the ball once the ring has turned `extraYaw` degrees more.
bool GlassUnderBall(const Layer& ring, float extraYaw) {
  const Fragment* f = ring.FragmentUnderBall(ring.transform()->eulerAngles().y + extraYaw);
  return f && f->Type == FragmentType::Glass;
}
}  // namespace

bool Bot::WantsHold(const Gameplay& game) const {
  const Ball* ball = game.GetBall();
  const Level* level = game.GetLevel();
  const Config* config = Config::Instance();
  if (!ball || !level || !config || !game.IsPlaying()) return false;
  if (level->Layers.empty()) return true;  // nothing left: the next smash wins

  const float frame = 1.f / 60.f;
  const float descent = config->SmashSpeed * config->LayerStep;  // units per second
  const float spin = config->RotationSpeed;                      // degrees per second
  const bool smashing = ball->State() == BallState::Smashing;
  const float lowerEdge = ball->transform()->localPosition().y - ball->RadiusMin;
  const float latency = smashing ? 0.f : kLatencyFrames * frame;

  // Going down: the next contact must be glass. Staying down through it: the
  // ring after it must be glass too; otherwise let go, so that the ball breaks
  // the next ring and bounces off it (a tap) instead of meeting what lies below.
  const int rings = smashing ? kLookAheadRings : 0;
  for (int j = 0; j <= rings; ++j) {
    int index = level->TopVisible - j;
    if (index < 0) break;  // the bottom: past it the level is won
    const Layer* ring = level->Layers[static_cast<size_t>(index)].Get();
    if (!ring) continue;
    float drop = std::max(0.f, lowerEdge - ring->PositionY());
    float when = latency + drop / descent;
    // On fire every slice breaks, as long as the fire outlasts the contact.
    if (ball->SuperTime() > when + kLatencyFrames * frame) continue;
    if (!GlassUnderBall(*ring, spin * when)) return false;
  }
  return true;
}

void Bot::Drive(const Gameplay& game, InputState& input) {
  const Vector2 centre{static_cast<float>(input.screenWidth()) * 0.5f,
                       static_cast<float>(input.screenHeight()) * 0.45f};
  if (cooldown_ > 0) --cooldown_;
  bool want = WantsHold(game);
  if (want && !holding_ && cooldown_ == 0) {
    input.FingerDown(0, centre);
    holding_ = true;
  } else if (!want && holding_) {
    input.FingerUp(0, centre);
    holding_ = false;
    cooldown_ = 1;  // a new press needs a frame without the finger
  }
}

}  // namespace ringfall::app
