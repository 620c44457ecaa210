#include "app/Bot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Gameplay.h"
#include "foundation/Config.h"
#include "levelgen/Fragment.h"
#include "levelgen/Layer.h"

namespace ringfall::app {

using namespace platform;

namespace {
constexpr float kFrame = 1.f / 60.f;
// Frames between deciding and the ball acting on it: the touch reaches the game
// on the next frame, after that frame's ball step.
constexpr int kLatencyFrames = 2;
// While smashing, how many rings past the next contact must be clear to stay down.
constexpr int kLookAheadRings = 2;
// Samples on each side of a contact checked for glass when a slack is asked for.
constexpr int kSlackSamples = 3;

// Whether glass will be under the ball once the ring has turned `extraYaw` degrees more.
bool GlassUnderBall(const Layer& ring, float extraYaw) {
  const Fragment* f = ring.FragmentUnderBall(ring.transform()->eulerAngles().y + extraYaw);
  return f && f->Type == FragmentType::Glass;
}
}  // namespace

bool ForeseeContacts(const Gameplay& game, float delay, int maxRings, float horizon, std::vector<Contact>& out,
                     float slack) {
  out.clear();
  const Ball* ball = game.GetBall();
  const Level* level = game.GetLevel();
  const Config* config = Config::Instance();
  if (!ball || !level || !config || !game.IsPlaying()) return false;

  const float descent = config->SmashSpeed * config->LayerStep;  // units per second
  const float spin = config->RotationSpeed;                      // degrees per second
  const float lowerEdge = ball->transform()->localPosition().y - ball->RadiusMin;
  for (int j = 0; j < maxRings; ++j) {
    int index = level->TopVisible - j;
    if (index < 0) break;  // the bottom: past it the level is won
    const Layer* ring = level->Layers[static_cast<size_t>(index)].Get();
    if (!ring) continue;
    float drop = std::max(0.f, lowerEdge - ring->PositionY());
    Contact c;
    c.when = delay + drop / descent;
    if (!out.empty() && c.when > horizon) break;
    // On fire every slice breaks, as long as the fire outlasts the contact.
    c.breaks = ball->SuperTime() > c.when + slack + kLatencyFrames * kFrame;
    if (!c.breaks) {
      c.breaks = true;
      for (int k = -kSlackSamples; k <= kSlackSamples && c.breaks; ++k)
        c.breaks = GlassUnderBall(*ring, spin * (c.when + slack * static_cast<float>(k) / kSlackSamples));
    }
    out.push_back(c);
  }
  return true;
}

bool Bot::WantsHold(const Gameplay& game) const {
  const Ball* ball = game.GetBall();
  const bool smashing = ball && ball->State() == BallState::Smashing;
  // Going down: the next contact must be glass. Staying down through it: the
  // ring after it must be glass too; otherwise let go, so that the ball breaks
  // the next ring and bounces off it (a tap) instead of meeting what lies below.
  const float latency = smashing ? 0.f : kLatencyFrames * kFrame;
  const int rings = smashing ? kLookAheadRings + 1 : 1;
  if (!ForeseeContacts(game, latency, rings, std::numeric_limits<float>::infinity(), contacts_)) return false;
  return std::all_of(contacts_.begin(), contacts_.end(), [](const Contact& c) { return c.breaks; });
}

Vector2 PlayTouchPoint(const InputState& input) {
  return {static_cast<float>(input.screenWidth()) * 0.5f, static_cast<float>(input.screenHeight()) * 0.45f};
}

void Bot::Drive(const Gameplay& game, InputState& input) {
  const Vector2 centre = PlayTouchPoint(input);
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
