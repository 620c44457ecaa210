/*
 * Tests the kinds of pattern by building them in a level and reading each ring back as a string,
 * with '.' for Glass and '#' for Obstacle. The helpers turn a segment count, a ring count and a
 * setup function into such strings. As lanes and obstacles can start anywhere, most checks take
 * ring 0 as the reference and compare the others with it, shifted by a known number of places. The
 * last tests cover the drawn length, the parent of the rings and their inactive state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "levelgen/Pattern.h"
#include "support/TowerFixture.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {

class PatternTest : public ringfall::testing::TowerTest {
 protected:
  // `make` receives the level and the ring count and returns the pattern it built. The strings
  // come in build order, so entry 0 is the first ring built, which ends up uppermost in the
  // pattern once the level is stacked.
  std::vector<std::string> Build(int segments, int rings, auto make) {
    Level* level = NewLevel(ShapeOf(segments, {"Slab"}, 8));
    Pattern* p = make(level, rings);
    std::vector<std::string> out;
    for (Layer* r : Rings(*p)) out.push_back(Types(*r));
    EXPECT_EQ(p->numberLayer(), rings);
    return out;
  }
  template <class T>
  std::vector<std::string> Lanes(int segments, int rings, auto setup) {
    return Build(segments, rings, [&](Level* l, int n) { return BuildPattern<T>(l, n, setup); });
  }
  // Positions of `c` in a ring.
  static std::vector<int> Where(const std::string& ring, char c) {
    std::vector<int> out;
    for (size_t i = 0; i < ring.size(); ++i)
      if (ring[i] == c) out.push_back(static_cast<int>(i));
    return out;
  }
  static std::vector<int> Shift(std::vector<int> p, int by, int s) {
    // The remainder of a negative number is negative in C++, hence the second step: place 0
    // shifted by -33 with 8 segments gives -33 % 8 = -1, then -1 + 8 = 7.
    for (int& x : p) x = ((x + by) % s + s) % s;
    // A shift across the seam changes the order, while Where lists its positions in ascending
    // order.
    std::sort(p.begin(), p.end());
    return p;
  }
};

TEST_F(PatternTest, XenKeAlternatesGlassAndObstacle) {
  for (auto& r : Lanes<PatternXenKe>(8, 4, [](auto&) {})) EXPECT_EQ(r, ".#.#.#.#");
  // An odd count puts Glass on both sides of the seam.
  for (auto& r : Lanes<PatternXenKe>(9, 3, [](auto&) {})) EXPECT_EQ(r, ".#.#.#.#.");
}

TEST_F(PatternTest, BlankHasOneObstacleAtTheSamePlaceInEveryRing) {
  std::set<int> places;
  for (int attempt = 0; attempt < 20; ++attempt) {
    auto rings = Lanes<PatternBlank>(10, 6, [](auto&) {});
    auto first = Where(rings[0], '#');
    ASSERT_EQ(first.size(), 1u);
    for (auto& r : rings) EXPECT_EQ(Where(r, '#'), first);
    places.insert(first[0]);
  }
  // The place is drawn once per pattern. Twenty builds over ten places must show at least four
  // different ones.
  EXPECT_GT(places.size(), 3u);
}

TEST_F(PatternTest, LaneCountsAreClampedBelowTheSegmentCount) {
  struct Case {
    int lanes;
    bool combo;
    size_t glass;  // per ring, 8 segments
  };
  // The lane count is held between 0 and segments - 1, here 7. Obstacle lanes take away from the
  // glass, so 50 lanes leave 8 - 7 = 1; combo lanes are the glass itself, so 8 lanes give 7 and -2
  // gives none.
  for (Case c : {Case{0, false, 8}, Case{3, false, 5}, Case{8, false, 1}, Case{50, false, 1}, Case{1, true, 1},
                 Case{8, true, 7}, Case{-2, true, 0}}) {
    auto setup = [&](PatternLane& p) {
      p.numberLane = c.lanes;
      // 0 turns shifting off, which lets the rings be compared for equality below.
      p.sameRotLayer = 0;
    };
    auto rings = c.combo ? Lanes<PatternComboLane>(8, 3, setup) : Lanes<PatternObstacleLane>(8, 3, setup);
    for (auto& r : rings)
      EXPECT_EQ(Where(r, '.').size(), c.glass) << c.lanes << (c.combo ? " glass" : " obstacle") << " lanes";
    for (auto& r : rings) EXPECT_EQ(r, rings[0]);  // no shifting
  }
}

TEST_F(PatternTest, LanesShiftEverySameRotLayerRingsNormalOrZikzak) {
  struct Case {
    LayerDeviationType type;
    int sameRot, deviation;
    std::vector<int> offsets;  // per ring, from the lanes of ring 0
  };
  // Ring j has passed j / sameRot shifts, rounded down. Normal adds them up: with 3 rings per
  // shift, ring 9 stands at -3. Zikzak switches between 0 and one deviation, so ring 6 is back at
  // 0. A sameRot of 0 means no shift at all and must not lead to a division by zero.
  const Case cases[] = {
      {LayerDeviationType::Normal, 3, 1, {0, 0, 0, -1, -1, -1, -2, -2, -2, -3}},
      {LayerDeviationType::Zikzak, 3, 1, {0, 0, 0, -1, -1, -1, 0, 0, 0, -1}},
      {LayerDeviationType::Normal,
       2,
       11,
       {0, 0, -11, -11, -22, -22, -33, -33, -44, -44}},  // more than S: still in [0, S)
      {LayerDeviationType::Zikzak, 1, 2, {0, -2, 0, -2, 0, -2, 0, -2, 0, -2}},
      {LayerDeviationType::Normal, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    auto rings = Lanes<PatternObstacleLane>(8, 10, [&](PatternLane& p) {
      p.numberLane = 2;
      p.sameRotLayer = c.sameRot;
      p.deviationRot = c.deviation;
      p.deviationType = c.type;
    });
    // Only the number of lanes is set, not their place, so ring 0 supplies the starting positions.
    auto lanes = Where(rings[0], '#');
    ASSERT_EQ(lanes.size(), 2u);
    for (size_t j = 0; j < rings.size(); ++j)
      EXPECT_EQ(Where(rings[j], '#'), Shift(lanes, c.offsets[j], 8)) << "ring " << j << ", sameRot " << c.sameRot;
  }
}

TEST_F(PatternTest, InterleavedOddRingsAreAllGlassAndStillCountTowardsShifts) {
  // deviationRot and deviationType are left alone; the shift of one place per three rings expected
  // below rests on their defaults.
  auto rings = Lanes<PatternComboLane>(8, 8, [](PatternLane& p) {
    p.numberLane = 2;
    p.isInterleaved = true;
    p.sameRotLayer = 3;
  });
  // In a combo pattern the lanes are the glass, so '.' is looked up here and not '#'.
  auto lanes = Where(rings[0], '.');
  for (size_t j = 0; j < rings.size(); ++j) {
    if (j % 2 == 1) {
      EXPECT_EQ(rings[j], "........");
      continue;
    }
    // Rings 0 and 2 use the first lanes; 4 is past one shift; 6 past two.
    EXPECT_EQ(Where(rings[j], '.'), Shift(lanes, -static_cast<int>(j / 3), 8)) << "ring " << j;
  }
}

TEST_F(PatternTest, CustomLoopRepeatsItsLayoutsAndFillsPastTheirEnd) {
  auto layouts = std::make_shared<CustomPatternLayer>();
  layouts->layers = {{{1, 0, 1, 0}}, {{0, 1, 1, 1}}};
  struct Case {
    bool additionalGlass;
    const char* even;
    const char* odd;
  };
  // The layouts cover 4 of the 10 segments; additionalGlass decides what the other 6 become. Ring
  // j uses layout j % 2, so ring 2 starts over with the first one.
  for (Case c : {Case{true, ".#.#......", "#........."}, Case{false, ".#.#######", "#...######"}}) {
    auto rings = Build(10, 5, [&](Level* l, int n) {
      return BuildPattern<PatternCustomLoop>(l, n, [&](PatternCustomLoop& p) {
        p.data = layouts;
        p.additionalGlass = c.additionalGlass;
      });
    });
    ASSERT_EQ(rings.size(), 5u);
    for (size_t j = 0; j < 5; ++j) EXPECT_EQ(rings[j], j % 2 ? c.odd : c.even) << "ring " << j;
  }
  // Only the value 1 means Glass.
  layouts->layers = {{{2, 1, -1, 0}}};
  auto rings = Build(4, 1, [&](Level* l, int n) {
    return BuildPattern<PatternCustomLoop>(l, n, [&](PatternCustomLoop& p) { p.data = layouts; });
  });
  // The layout has as many entries as the ring has segments, so nothing is filled in and each
  // character comes from a value: 2, -1 and 0 all become Obstacle.
  EXPECT_EQ(rings[0], "#.##");
}

TEST_F(PatternTest, CustomLoopWithoutDataBuildsNothingButReportsItsLength) {
  Level* level = NewLevel(ShapeOf(8));
  auto* p = BuildPattern<PatternCustomLoop>(level, 6, [](auto&) {});
  // numberLayer gives the requested length, not a count of the rings that exist.
  EXPECT_EQ(p->numberLayer(), 6);
  EXPECT_TRUE(Rings(*p).empty());
}

TEST_F(PatternTest, CreatePatternDrawsTheLengthBelowTheBound) {
  Level* level = NewLevel(ShapeOf(8));
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    auto* go = CreateObject("Blank", level->transform());
    auto* p = go->AddComponent<PatternBlank>();
    p->minLength = 3;
    p->CreatePattern(level, 7);
    seen.insert(p->numberLayer());
    EXPECT_EQ(static_cast<int>(Rings(*p).size()), p->numberLayer());
    Destroy(go);
  }
  // The bound is exclusive, so 7 itself is never drawn. With 200 draws over four lengths, all of
  // them practically must appear.
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
  // An empty or reversed range gives minLength.
  for (int bound : {3, 1}) {
    auto* p = CreateObject("Blank", level->transform())->AddComponent<PatternBlank>();
    p->minLength = 3;
    p->CreatePattern(level, bound);
    EXPECT_EQ(p->numberLayer(), 3);
  }
}

TEST_F(PatternTest, RingsAreBuiltFromTheLevelShapeUnderThePattern) {
  Level* level = NewLevel(ShapeOf(12, {"Slab", "Bevel"}));
  auto* p = BuildPattern<PatternXenKe>(level, 4, [](auto&) {});
  for (Layer* r : Rings(*p)) {
    EXPECT_EQ(r->transform()->parent(), p->transform());
    ASSERT_EQ(r->Fragments().size(), 12u);
    // Index 1 takes the second template, which shows that the level's own shape was used with both
    // its templates.
    EXPECT_EQ(r->Fragments()[1]->gameObject()->name(), "Bevel12");
    // Built dormant: the level wakes its window.
    EXPECT_FALSE(r->gameObject()->activeInHierarchy());
  }
}

}  // namespace
