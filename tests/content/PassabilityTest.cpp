/*
 * Builds 1400 towers, levels 1 to 200 under four seeds of the old level design and three of the
 * new, and looks for a Glass fragment on each ring. A random shape is drawn for each level, and
 * the rings are reached as grandchildren of the level's transform, under its pattern objects.
 */
#include <gtest/gtest.h>

#include "foundation/Config.h"
#include "levelgen/LevelSelection.h"
#include "levelgen/ShapeManager.h"
#include "support/TowerFixture.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {

using PassabilityTest = ringfall::testing::TowerTest;

// Every generated ring has at least one Glass fragment: a ring can always be passed.
TEST_F(PassabilityTest, NoRingOfLevels1To200IsAllObstacle) {
  long rings = 0;
  for (bool newDesign : {false, true})
    for (uint32_t seed = 1; seed <= (newDesign ? 3u : 4u); ++seed) {
      Restart(seed * 7919u + (newDesign ? 1u : 0u));
      Config::Instance()->NewLevelDesign = newDesign;
      LevelSelection selection = content::TowerPatterns();
      for (int lvl = 1; lvl <= 200; ++lvl) {
        Shape shape = ShapeManager::Instance()->RandomShape();
        Level* level = selection.RandomLevel(lvl, shape);
        ASSERT_NE(level, nullptr);
        int count = 0;
        for (auto* p : level->transform()->Children())
          for (auto* r : p->Children()) {
            auto* ring = r->gameObject()->GetComponent<Layer>();
            // Children of a pattern that carry no Layer are not rings, so they count neither here
            // nor in the limits below.
            if (!ring) continue;
            ++count;
            ASSERT_EQ(static_cast<int>(ring->Fragments().size()), shape.SegmentCount);
            bool glass = false;
            for (auto& f : ring->Fragments()) glass = glass || f->Type == FragmentType::Glass;
            ASSERT_TRUE(glass) << "level " << lvl << ", seed " << seed << (newDesign ? " (new design)" : "")
                               << ", pattern " << p->gameObject()->name() << ", " << shape.SegmentCount << " segments";
          }
        // Integer division rounds down to whole triples: 20 total layers allow at most 18 rings.
        EXPECT_LE(count, 3 * (LevelSelection::TotalLayers(lvl) / 3));
        EXPECT_GE(count, 3 * (LevelSelection::TotalLayers(lvl) / 3) - 3 * 7) << "level " << lvl;
        rings += count;
        Destroy(level->gameObject());
        Frames(1);
      }
    }
  // Guards against towers that come out nearly empty: over 1400 levels this needs more than 71
  // rings on average.
  EXPECT_GT(rings, 100000);
}

}  // namespace
