/*
 * Checks the tower as a stack of rings, built from patterns and then broken from the top. Init
 * comes after the patterns, and the stack it leaves runs bottom up, so the last entry of Layers is
 * the ring in play. Only a window of 15 rings is active, which also bounds the number of physics
 * bodies. Breaking takes the last ring off, moves the window down by one and wakes the ring that
 * enters it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Config.h"
#include "levelgen/Level.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/TowerFixture.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {

class LevelTest : public ringfall::testing::TowerTest {
 protected:
  // A level of `rings` rings in blocks of at most 7, built and initialised.
  Level* Tower(int rings) {
    Level* level = NewLevel(ShapeOf(8));
    // 17 rings become patterns of 7, 7 and 3. The empty function leaves the pattern's settings as
    // they are.
    for (int left = rings; left > 0; left -= 7) BuildPattern<PatternXenKe>(level, std::min(left, 7), [](auto&) {});
    level->Init();
    return level;
  }
  // Asks about the hierarchy, so a ring under an inactive parent counts as inactive too. The index
  // must be below the present size of Layers, which shrinks with the breaks.
  static bool Active(Level* l, int i) { return l->Layers[static_cast<size_t>(i)]->gameObject()->activeInHierarchy(); }
};

// The bottom of the window is the ring count less 15, but not below 0: 40 rings show 25 to 39, and
// 3 rings show all of theirs.
TEST_F(LevelTest, OnlyTheTopFifteenRingsAreActive) {
  struct Case {
    int rings, bottom;
  };
  for (Case c : {Case{15, 0}, Case{16, 1}, Case{40, 25}, Case{3, 0}}) {
    Level* level = Tower(c.rings);
    ASSERT_EQ(static_cast<int>(level->Layers.size()), c.rings);
    EXPECT_EQ(level->TopVisible, c.rings - 1);
    EXPECT_EQ(level->BottomVisible, c.bottom);
    for (int i = 0; i < c.rings; ++i) EXPECT_EQ(Active(level, i), i >= c.bottom) << c.rings << " rings, ring " << i;
  }
}

TEST_F(LevelTest, BreakingSlidesTheWindowDownUntilTheStackIsEmpty) {
  int hops = 0;
  const Level::SoundEffect play = [&](const std::string& key, float pitch) {
    EXPECT_EQ(key, "hop");
    EXPECT_EQ(pitch, 1.0f);
    ++hops;
  };
  // Seventeen rings start with the window at 2 to 16, so exactly two breaks have a ring to wake.
  Level* level = Tower(17);
  EXPECT_FALSE(Active(level, 0));
  EXPECT_FALSE(Active(level, 1));
  // The broken ring goes under the garbage it is given, or to the root without one.
  Transform* garbage = CreateObject("Garbage")->transform();
  // Fetched before the break, which takes the ring out of Layers. The pointer can still be used
  // afterwards because the broken ring lives on for a second.
  Layer* first = level->TopLayer();
  level->BreakTopLayer(garbage, play);
  EXPECT_EQ(first->transform()->parent(), garbage);
  EXPECT_EQ(level->TopVisible, 15);
  EXPECT_EQ(level->BottomVisible, 1);
  EXPECT_TRUE(Active(level, 1));
  EXPECT_FALSE(Active(level, 0));
  Layer* second = level->TopLayer();
  level->BreakTopLayer(nullptr, play);
  EXPECT_EQ(second->transform()->parent(), nullptr);
  EXPECT_TRUE(Active(level, 0));
  EXPECT_EQ(level->BottomVisible, 0);
  // From here on breaks wake nothing: the window has reached the bottom.
  for (int i = 0; i < 14; ++i) level->BreakTopLayer(nullptr, play);
  EXPECT_EQ(level->TopVisible, 0);
  // BottomVisible goes on falling below 0 with each break, so check it before using it as an
  // index.
  EXPECT_EQ(level->BottomVisible, -14);
  EXPECT_EQ(level->Layers.size(), 1u);
  EXPECT_FLOAT_EQ(level->BouncePositionY(), 0.f + Config::Instance()->LayerThickness * 0.5f);
  // The last ring: TopVisible stays at 0 instead of going to -1, so only Layers tells an empty
  // stack from one with a single ring.
  level->BreakTopLayer(nullptr, play);
  EXPECT_TRUE(level->Layers.empty());
  EXPECT_EQ(level->TopVisible, 0);
  EXPECT_EQ(level->TopLayer(), nullptr);
  EXPECT_EQ(level->BouncePositionY(), 0.f);
  EXPECT_EQ(hops, 17);
  // On an empty stack a break does nothing, and no sound is played.
  level->BreakTopLayer(nullptr, play);
  level->BreakTopLayer(nullptr, play);
  EXPECT_EQ(hops, 17);
}

TEST_F(LevelTest, RingsAreStackedNamedTurnedAndColouredBottomUp) {
  const Config* cfg = Config::Instance();
  // The palette has to be in place before the tower is built, since the rings take their glass
  // colour then.
  colors->listStackColor = {{{1, 0, 0, 1}, {0, 0, 1, 0.5f}}};
  colors->currentIndex = 0;
  Level* level = Tower(20);
  EXPECT_FLOAT_EQ(level->Height, 20 * cfg->LayerStep);
  for (int i = 0; i < 20; ++i) {
    Layer* ring = level->Layers[static_cast<size_t>(i)];
    EXPECT_EQ(ring->gameObject()->name(), "Layer_" + std::to_string(i));
    EXPECT_NEAR(ring->transform()->position().y, cfg->LayerStep * static_cast<float>(i), 1e-4f);
    EXPECT_NEAR(std::fmod(ring->transform()->localEulerAngles().y, 360.f),
                std::fmod(4.5f * static_cast<float>(i), 360.f), 1e-3f);
    EXPECT_FLOAT_EQ(ring->transform()->localScale().y, cfg->LayerThickness);
    // Glass of ring i takes the colour at (n - i) / n from color1 to color2.
    float f = static_cast<float>(20 - i) / 20.f;
    // Ring 0 has f = 1 and is exactly color2. Ring 10 has f = 0.5, which gives red 0.5, blue 0.5
    // and alpha 0.75. The top ring has f = 0.05, so color1 itself is never quite reached.
    Color glass = ring->Fragments()[0]->Renderer()->sharedMaterial()->color;  // XenKe: fragment 0 is glass
    EXPECT_NEAR(glass.r, 1.f - f, 1e-5f);
    EXPECT_NEAR(glass.b, f, 1e-5f);
    EXPECT_NEAR(glass.a, 1.f - 0.5f * f, 1e-5f);
  }
  EXPECT_NEAR(level->Layers[10]->transform()->position().y, 9.f, 1e-4f);
  // The bottom ring is the last pattern's last ring: the stack is the patterns turned over.
  EXPECT_EQ(level->Layers[0]->transform()->parent()->GetSiblingIndex(), level->transform()->childCount() - 1);
  EXPECT_EQ(level->Layers[0]->Fragments()[0]->Renderer()->sharedMaterial()->color, (Color{0, 0, 1, 0.5f}));
}

TEST_F(LevelTest, WidthWaveIsOffOrOneSinePeriodAndThePlatformMatchesTheTopRing) {
  int flat = 0, waved = 0;
  // Whether there is a wave is up to chance, so 24 seeds are tried and both outcomes must turn up
  // among them.
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    Restart(seed);
    const Config* cfg = Config::Instance();
    Level* level = Tower(30);
    std::vector<float> w;
    for (auto& l : level->Layers) w.push_back(l->transform()->localScale().x);
    bool allOne = std::all_of(w.begin(), w.end(), [](float x) { return x == 1.f; });
    bool fits = false;
    // The wave's starting phase is random as well, so the ten whole phases are tried until one
    // matches all the widths. Steps of 0.2 radians make a period of about 31 rings, and widths
    // stay between 0.88 and 1.12.
    for (int phase = 0; phase < 10 && !allOne && !fits; ++phase) {
      fits = true;
      for (size_t i = 0; i < w.size(); ++i)
        fits =
            fits &&
            std::fabs(w[i] - (1.f + 0.12f * std::sin(static_cast<float>(phase + static_cast<int>(i)) * 0.2f))) < 1e-5f;
    }
    EXPECT_TRUE(allOne || fits) << "seed " << seed;
    (allOne ? flat : waved)++;
    Transform* stage = level->StageLayer->transform();
    // w.back() is the top ring's width. At 1.12 the platform would be 8.96 wide.
    EXPECT_FLOAT_EQ(stage->localScale().x, 8.f * w.back());
    EXPECT_FLOAT_EQ(stage->localScale().y, cfg->LayerThickness);
    EXPECT_NEAR(stage->position().y, -cfg->LayerStep, 1e-5f);
    EXPECT_NE(stage->parent(), nullptr);  // the copy's own platform, not the template's
  }
  EXPECT_GT(flat, 0);
  EXPECT_GT(waved, 0);
}

TEST_F(LevelTest, BodiesOfRingsBelowTheWindowStayOutOfThePhysicsWorld) {
  Level* level = Tower(40);
  Frames(1);
  PhysicsWorld* world = PhysicsWorld::Current();
  ASSERT_NE(world, nullptr);
  // 15 rings of 8 fragments, and the base platform's collider.
  EXPECT_EQ(world->BodyCount(), 15 * 8 + 1);
  level->BreakTopLayer(nullptr, nullptr);
  // Counted with no frame in between: the ring that enters the window adds its 8 bodies during the
  // break itself, while the broken ring's 8 are still there, so 121 becomes 129.
  EXPECT_EQ(world->BodyCount(), 16 * 8 + 1);  // the broken ring still flies for a second
  // Just over a second, after which the broken ring and its bodies are gone.
  Frames(61);
  EXPECT_EQ(world->BodyCount(), 15 * 8 + 1);
}

}  // namespace
