/*
 * Tests how a level is put together from pattern templates. The total height depends on the level
 * number and is split into three equal thirds; each third is filled with templates that suit its
 * section, the free slots and the level, and a filler takes over when none fits. The fixture
 * registers small templates with chosen limits, runs the selection and reads the result back as a
 * list of names and ring counts. Since picks are random, the tests either narrow the limits until
 * the outcome is fixed or repeat the build and check ranges and frequencies.
 */
#include <gtest/gtest.h>

#include <map>

#include "foundation/Config.h"
#include "levelgen/LevelSelection.h"
#include "platform/log/Debug.h"
#include "support/TowerFixture.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {

class LevelSelectionTest : public ringfall::testing::TowerTest {
 protected:
  // A pattern template of kind T named `name`.
  template <class T = PatternBlank>
  Ref<Pattern> Template(const std::string& name, std::vector<int> sections, int unlock, int minLength, int maxLength) {
    // The factory captures its values by copy, because it is kept in the resources and can run
    // after the arguments here are gone.
    engine->resources().RegisterTemplate("Test/" + name, [=] {
      GameObject* go = CreateObject(name);
      auto* p = go->AddComponent<T>();
      p->availableSection = sections;
      p->unlockLevel = unlock;
      p->minLength = minLength;
      p->maxLength = maxLength;
      return go;
    });
    return Resources::Load<GameObject>("Test/" + name)->GetComponent<Pattern>();
  }
  // The level's pattern copies, in build order, as (name, rings).
  static std::vector<std::pair<std::string, int>> Blocks(Level* level) {
    std::vector<std::pair<std::string, int>> out;
    // Children come in build order. Those without a Pattern, such as the base platform, are passed
    // over.
    for (auto* t : level->transform()->Children())
      if (auto* p = t->gameObject()->GetComponent<Pattern>())
        out.push_back({t->gameObject()->name(), p->numberLayer()});
    return out;
  }
  LevelSelection selection;
  void SetUp() override {
    TowerTest::SetUp();
    // The filler suits all three sections from the first level on. It is not in patternData, so
    // its name in a result means that no regular template was picked at that point.
    selection.blankPattern = Template("Filler", {0, 1, 2}, 0, 1, 4);
  }
};

TEST_F(LevelSelectionTest, HeightGrowsFiveRingsPerLevelBetweenTheBounds) {
  struct Case {
    int level, total;
  };
  // The height is 50 + 5 x (level - 1), held between 50 and 150: level 20 gives 145, level 21
  // reaches 150. Level 429496731 is chosen because 5 x 429496730 = 2147483650 no longer fits a
  // 32-bit int, and the result must still be the upper bound. Levels below 1 give the lower bound.
  for (Case c : {Case{1, 50}, Case{2, 55}, Case{3, 60}, Case{20, 145}, Case{21, 150}, Case{200, 150}, Case{0, 50},
                 Case{-5, 50}, Case{429496731, 150}, Case{2147483647, 150}, Case{-2147483647 - 1, 50}})
    EXPECT_EQ(LevelSelection::TotalLayers(c.level), c.total) << "level " << c.level;
  Config::Instance()->MinLayers = 10;
  Config::Instance()->MaxLayers = 12;
  EXPECT_EQ(LevelSelection::TotalLayers(1), 10);
  // Unbounded this would be 10 + 5 x 4 = 30.
  EXPECT_EQ(LevelSelection::TotalLayers(5), 12);
}

TEST_F(LevelSelectionTest, FilterWantsTheSectionTheLevelAndTheRoom) {
  Ref<Pattern> p = Template("Bottom", {2}, 5, 8, 15);
  struct Case {
    int section, slots, level;
    bool suits;
  };
  // The first row sits exactly on both limits, 8 slots and level 5, and still passes; the later
  // rows miss by one slot or one level. The maximum length of 15 plays no part, since 8 slots are
  // enough.
  for (Case c : {Case{2, 8, 5, true}, Case{2, 50, 99, true}, Case{1, 50, 99, false}, Case{0, 50, 99, false},
                 Case{2, 7, 99, false}, Case{2, 50, 4, false}})
    EXPECT_EQ(LevelSelection::Suits(*p, c.section, c.slots, c.level), c.suits)
        << "section " << c.section << " slots " << c.slots << " level " << c.level;
}

TEST_F(LevelSelectionTest, EachThirdOnlyGetsTheTemplatesMadeForIt) {
  // The maximum length is an exclusive bound, so limits of 1 and 2 always give a single ring.
  selection.patternData = {Template("Top", {0}, 0, 1, 2), Template("Middle", {1}, 0, 1, 2),
                           Template("Bottom", {2}, 0, 1, 2), Template("Late", {0, 1, 2}, 5, 1, 2)};
  for (int lvl : {1, 4, 5, 30}) {
    Level* level = selection.RandomLevel(lvl, ShapeOf(8));
    auto blocks = Blocks(level);
    // Whole division leaves up to two rings of the total unused: level 1 has 50 / 3 = 16 slots per
    // third, 48 rings in all.
    const int slots = LevelSelection::TotalLayers(lvl) / 3;
    ASSERT_EQ(static_cast<int>(blocks.size()), 3 * slots);  // one ring per pick fills every third exactly
    int late = 0;
    for (int i = 0; i < 3 * slots; ++i) {
      const std::string& name = blocks[static_cast<size_t>(i)].first;
      if (name == "Late") {
        ++late;
        continue;
      }
      const char* third[] = {"Top", "Middle", "Bottom"};
      // With 16 slots, block 17 gives 17 / 16 = 1, the middle third.
      EXPECT_EQ(name, third[i / slots]) << "level " << lvl << " block " << i;
    }
    // The late template unlocks at level 5. From there on it suits each section and competes for
    // 69 or more picks, so it is practically certain to turn up.
    EXPECT_EQ(late > 0, lvl >= 5) << "level " << lvl;
    Destroy(level->gameObject());
  }
}

TEST_F(LevelSelectionTest, TheFillerTakesTheRoomLeftInEachThird) {
  selection.patternData = {Template("Long", {0, 1, 2}, 0, 8, 15)};
  int single = 0;
  for (int attempt = 0; attempt < 30; ++attempt) {
    auto blocks = Blocks(selection.RandomLevel(1, ShapeOf(8)));  // 16 slots per third
    size_t b = 0;
    for (int third = 0; third < 3; ++third) {
      int used = 0, longs = 0;
      // Long blocks follow one another while 8 or more slots are free.
      while (16 - used >= 8) {
        ASSERT_LT(b, blocks.size());
        ASSERT_EQ(blocks[b].first, "Long");
        const int free = 16 - used;
        EXPECT_GE(blocks[b].second, 8);
        // The length is drawn below the smaller of 15 and the free slots. With 16 free that allows
        // 8 to 14, with 9 free only 8. With 8 free the range is empty and the minimum length 8 is
        // used, which fills the third exactly.
        EXPECT_LE(blocks[b].second, free == 8 ? 8 : std::min(14, free - 1));
        used += blocks[b++].second;
        ++longs;
      }
      const int left = 16 - used;
      EXPECT_GE(longs, 1);
      EXPECT_LT(left, 8);  // else another long block would have fitted
      if (longs == 1) ++single;
      if (left >= 1) {
        ASSERT_LT(b, blocks.size());
        EXPECT_EQ(blocks[b].first, "Filler");
        EXPECT_GE(blocks[b].second, 1);
        // The filler's length is drawn below the room left, so with 7 slots free it has at most 6
        // rings and the third ends short of its 16 slots. It is placed once, not repeated until
        // the third is full.
        EXPECT_LE(blocks[b].second, std::max(1, left - 1));
        ++b;
      }
    }
    EXPECT_EQ(b, blocks.size());
  }
  // A first block of 9 to 14 rings leaves no room for another, so over 90 thirds this case has to
  // occur.
  EXPECT_GT(single, 0);
}

TEST_F(LevelSelectionTest, WithoutCandidatesEachThirdIsTheFillerAlone) {
  // patternData stays empty here, so the filler is asked for straight away with all 16 slots free.
  Level* level = selection.RandomLevel(1, ShapeOf(8));
  auto blocks = Blocks(level);
  ASSERT_EQ(blocks.size(), 3u);
  for (auto& [name, rings] : blocks) {
    EXPECT_EQ(name, "Filler");
    EXPECT_GE(rings, 1);
    EXPECT_LT(rings, 16);
  }
  // The level copy keeps its base platform first, then the patterns.
  EXPECT_EQ(level->transform()->GetChild(0)->gameObject()->name(), "StageLayer");
  EXPECT_EQ(level->shape.SegmentCount, 8);
}

TEST_F(LevelSelectionTest, TheNewDesignStartsLongAndAlternatesWithShort) {
  Config::Instance()->NewLevelDesign = true;
  selection.patternDataTestLong = {Template("L", {0, 1, 2}, 0, 1, 2)};
  selection.patternDataTestShort = {Template("S", {0, 1, 2}, 0, 1, 2)};
  // This list must be ignored while NewLevelDesign is on.
  selection.patternData = {Template("Old", {0, 1, 2}, 0, 1, 2)};
  int longs = 0, shorts = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    auto blocks = Blocks(selection.RandomLevel(1, ShapeOf(8)));
    EXPECT_EQ(blocks.front().first, "L");
    ASSERT_EQ(blocks.size(), 48u);  // one ring per pick: 16 picks fill each third
    for (size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_NE(blocks[i].first, "Old");
      // Every other attempt is long; those between are short, or long one time in five.
      // The attempt that finds no room at the end of a third counts too.
      const size_t attempt = i + i / 16;
      // The failed attempt at the end of a third shifts the alternation. Block 15 is attempt 15,
      // attempt 16 finds no room, so block 16 is attempt 17 and the second third opens with an
      // in-between pick. Block 32 is attempt 34, long again.
      if (attempt % 2 == 0) {
        EXPECT_EQ(blocks[i].first, "L") << i;
      }
      (blocks[i].first == "L" ? longs : shorts)++;
    }
  }
  EXPECT_GT(shorts, 0);
  // Of the in-between picks about one in five is long: well under half of them.
  EXPECT_GT(longs, shorts);
  // In each level 24 blocks are always long, and of the other 24 about a fifth, 4.8, are too. That
  // makes roughly 28.8 long to 19.2 short, a ratio of 1.5, well between the limits of 1 and 2.
  EXPECT_LT(longs, 2 * shorts);
}

TEST_F(LevelSelectionTest, PicksAreUniformAmongTheTemplatesThatSuit) {
  selection.patternData = {Template("A", {0}, 0, 1, 2), Template("B", {0}, 0, 1, 2), Template("C", {0}, 0, 5, 6),
                           Template("Locked", {0}, 3, 1, 2)};
  std::map<std::string, int> seen;
  // Section 0, 4 free slots, level 1: C needs 5 slots and Locked needs level 3, which leaves A and
  // B.
  for (int i = 0; i < 900; ++i) seen[selection.RandomPattern(0, 4, 1)->gameObject()->name()]++;
  // Checked before the lookups below, because operator[] on a map inserts a missing key and would
  // change the size.
  EXPECT_EQ(seen.size(), 2u);
  // The expected count is 450 with a standard deviation of 15, so 380 leaves room for more than
  // four deviations.
  EXPECT_GT(seen["A"], 380);
  EXPECT_GT(seen["B"], 380);
  EXPECT_EQ(selection.RandomPattern(1, 4, 1), nullptr);
  // The test lists are empty, and the regular templates must not stand in for them.
  EXPECT_EQ(selection.RandomTestPattern(true, 0, 4, 1), nullptr);
}

TEST_F(LevelSelectionTest, AMissingLevelTemplateIsLoggedAndGivesNoLevel) {
  // The template exists but carries no Level component, which must be treated like a missing one.
  engine->resources().RegisterTemplate("Layers/LevelPrefab", [] { return CreateObject("not a level"); });
  LogCapture log;
  EXPECT_EQ(selection.RandomLevel(1, ShapeOf(8)), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "Layers/LevelPrefab"), 1);
}

}  // namespace
