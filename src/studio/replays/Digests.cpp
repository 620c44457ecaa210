// What a replay compares: the build id, the checksum of the game after every
// frame and the digests at the end of every attempt and of the run.
#include "studio/replays/Digests.h"

#include <cstdio>
#include <cstring>

#include "BuildId.h"
#include "core/Ball.h"
#include "core/Gameplay.h"
#include "levelgen/Level.h"
#include "player/Hints.h"
#include "player/Profile.h"
#include "studio/Replays.h"

namespace ringfall::studio {

using namespace platform;

namespace {

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

}  // namespace

namespace detail {

std::string Digest(const char* what, int frame) {
  Gameplay* g = Gameplay::Instance();
  const Ball* ball = g ? g->GetBall() : nullptr;
  char buf[200];
  std::snprintf(buf, sizeof buf, "%s: score %d, ball at %.6f, frame %d", what, g ? g->Score() : -1,
                ball ? static_cast<double>(ball->transform()->localPosition().y) : 0.0, frame);
  return buf;
}

std::string AttemptDigest(const app::Attempt& a, int frame) {
  char what[80];
  std::snprintf(what, sizeof what, "level %d %s, %d rings broken", a.level, a.won ? "won" : "lost", a.rings);
  return Digest(what, frame);
}

}  // namespace detail

std::string BuildId() { return build::kBuildId; }

uint16_t GameChecksum() {
  uint32_t h = 2166136261u;
  auto mix = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 16777619u;
    }
  };
  Gameplay* g = Gameplay::Instance();
  if (!g) return 0;
  mix(g->IsPlaying() ? 1 : g->IsWon() ? 2 : g->IsLost() ? 3 : g->IsPaused() ? 4 : 5);
  mix(static_cast<uint32_t>(g->Score()));
  mix(Bits(g->Angle()));
  mix(g->Touched() ? 1 : 0);
  if (const Ball* b = g->GetBall()) {
    mix(Bits(b->transform()->localPosition().y));
    mix(static_cast<uint32_t>(b->State()));
    mix(Bits(b->SuperTime()));
  }
  if (const Level* l = g->GetLevel()) mix(static_cast<uint32_t>(l->TopVisible));
  // What the player has been taught and earned is part of the game too.
  if (const Hints* h = Hints::Instance())
    mix((h->HoldLearned() ? 1u : 0u) | (h->DarkOwed() ? 2u : 0u) | (h->DarkLearned() ? 4u : 0u));
  if (const Profile* p = Profile::Instance()) mix(static_cast<uint32_t>(p->CoinAmount()));
  return static_cast<uint16_t>(h ^ (h >> 16));
}

}  // namespace ringfall::studio
