// The ball's moments as the player sees them: a held smash counts its rings
// beside the ball until the ball bounces, the fire's warm edges fade with its
// time left, broken rings shed small fading shards, and each switch puts its look out.
#include <gtest/gtest.h>

#include "content/BallLooks.h"
#include "foundation/Config.h"
#include "foundation/Layers.h"
#include "integration/GameFixture.h"

namespace ringfall::testing {
namespace {

using namespace platform;
using content::ChainCount;
using content::FireLook;
using content::ShardLook;

// The studio's switches, as the remote step sets them.
struct Switches : Config {
  static void Set(bool fire, bool chain, bool shards) {
    Config& c = *Config::Instance();
    (c.*(&Switches::SetFireTrail))(fire);
    (c.*(&Switches::SetChainCount))(chain);
    (c.*(&Switches::SetSmallShards))(shards);
  }
};

class BallLooksTest : public GameTest {
 protected:
  Text* CountLabel() { return FindObjectOfType<ChainCount>()->count.Get(); }
  // Holds until the ball smashes through `rings` rings in a row.
  bool SmashFor(int rings) {
    Press();
    return RunUntil([&] { return FindObjectOfType<ChainCount>()->Chain() >= rings; }, 600);
  }
};

TEST_F(BallLooksTest, AHeldSmashCountsItsRingsUntilTheBallBounces) {
  StartLevel(1);
  ASSERT_TRUE(SmashFor(3));
  Text* count = CountLabel();
  ASSERT_TRUE(count->gameObject()->activeSelf());
  EXPECT_EQ(count->text(), "\xC3\x97" + std::to_string(FindObjectOfType<ChainCount>()->Chain()));
  Release();
  ASSERT_TRUE(RunUntil([&] { return ball().State() == BallState::Bouncing || ball().State() == BallState::GoingUp; }));
  Frames(1);
  EXPECT_FALSE(count->gameObject()->activeSelf()) << "the bounce ends the chain";
  EXPECT_EQ(FindObjectOfType<ChainCount>()->Chain(), 0);
  // It grows with the chain, up to the chain that fills the gauge.
  EXPECT_LT(ChainCount::ScaleFor(2, 20), ChainCount::ScaleFor(10, 20));
  EXPECT_FLOAT_EQ(ChainCount::ScaleFor(20, 20), ChainCount::ScaleFor(40, 20));
}

TEST_F(BallLooksTest, TheWarmEdgesFadeWithTheFiresTimeLeft) {
  struct Case {
    float left, alpha;
  } cases[] = {{2.f, FireLook::kEdgeAlpha}, {1.f, FireLook::kEdgeAlpha * 0.5f}, {0.2f, FireLook::kEdgeAlpha * 0.1f},
               {0.f, 0.f}, {-0.1f, 0.f}};
  for (const Case& c : cases) EXPECT_NEAR(FireLook::EdgeAlpha(c.left, 2.f), c.alpha, 1e-5f) << c.left;
  EXPECT_EQ(FireLook::EdgeAlpha(1.f, 0.f), 0.f);
}

class BallLooksSwitchTest : public BallLooksTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BallLooksSwitchTest, TheFireBurnsOnTheBallAndEachSwitchPutsItsLookOut) {
  {
    const bool on = GetParam();
    Switches::Set(on, on, on);
    StartLevel(1);
    Press();
    ASSERT_TRUE(RunUntil([&] { return ball().SuperTime() > 0.f; }, 1200)) << on;
    Frames(1);
    FireLook* fire = FindObjectOfType<FireLook>();
    EXPECT_EQ(fire->flames->emitting(), on);
    EXPECT_EQ(fire->glow->gameObject()->activeSelf(), on);
    EXPECT_EQ(fire->edges->gameObject()->activeSelf(), on);
    EXPECT_EQ(CountLabel()->gameObject()->activeSelf(), on) << "the smash goes on through the fire";
    // The broken rings' pieces: small copies on the game's layer (drawn by the game's
    // camera, before every canvas), fading; their own renderers put out.
    bool dressed = false;
    for (Transform* ring : game().Garbage()->transform()->Children())
      for (Transform* piece : ring->Children()) {
        auto* own = piece->gameObject()->GetComponent<MeshRenderer>();
        if (!own) continue;
        EXPECT_EQ(own->enabled(), !on);
        dressed = dressed || piece->childCount() > 0;
        for (Transform* look : piece->Children()) EXPECT_EQ(look->gameObject()->layer(), Layers::Gameplay);
      }
    EXPECT_EQ(dressed, on);
    Release();
    Switches::Set(true, true, true);
  }
  EXPECT_GT(ShardLook::AlphaAt(0.1f), ShardLook::AlphaAt(0.5f));
  EXPECT_EQ(ShardLook::AlphaAt(ShardLook::kFadeTime), 0.f);
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, BallLooksSwitchTest, ::testing::Bool());

}  // namespace
}  // namespace ringfall::testing
