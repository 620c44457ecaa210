/*
 * Checks how shape groups expand into descriptions, and how the manager turns a description into a
 * shape made of fragment templates. The first test hands literal groups to the static expansion
 * and compares a text rendering of the result. The fixture tests follow the whole path, from a
 * registered "ShapeData" template through the manager's catalogue to a random shape. There the
 * table has to be registered before the test first asks for the manager's instance.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "levelgen/ShapeManager.h"
#include "platform/log/Debug.h"
#include "support/TowerFixture.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {

std::string Describe(const std::vector<ShapeDescription>& d) {
  std::string s;
  for (auto& e : d) {
    // Appended piece by piece: g++ 12 at -O3 takes `"(" + std::to_string(n)` for an
    // overlapping copy (-Wrestrict, a false positive).
    s += '(';
    s += std::to_string(e.SegmentCount);
    for (auto& p : *e.Prefixes) {
      s += ' ';
      s += p;
    }
    s += ')';
  }
  return s;
}

TEST(ShapeCatalogue, GroupsExpandAsTheTableSays) {
  struct Case {
    ShapeGroup group;
    const char* expect;
  };
  // One or two prefixes stay together as one list per count. Three or more are split into
  // unordered pairs, a prefix with itself included, and each pair takes every count in turn: 3
  // prefixes make 6 pairs, so 2 counts give 12 entries. No counts give no entries.
  const Case cases[] = {
      {{{8, 10}, {"A", "B", "C"}},
       "(8 A A)(10 A A)(8 A B)(10 A B)(8 A C)(10 A C)(8 B B)(10 B B)(8 B C)(10 B C)(8 C C)(10 C C)"},
      {{{8, 10}, {"A", "B"}}, "(8 A B)(10 A B)"},
      {{{6, 9}, {"X"}}, "(6 X)(9 X)"},
      {{{12}, {"A", "B", "C", "D"}},
       "(12 A A)(12 A B)(12 A C)(12 A D)(12 B B)(12 B C)(12 B D)(12 C C)(12 C D)(12 D D)"},
      {{{}, {"A", "B", "C"}}, ""},
  };
  for (const Case& c : cases) {
    std::vector<ShapeDescription> out;
    ShapeManager::Expand(c.group, out);
    EXPECT_EQ(Describe(out), c.expect);
  }
  // A small group's descriptions share one prefix list; pairs get lists of their own.
  std::vector<ShapeDescription> small, big;
  ShapeManager::Expand({{8, 10}, {"A", "B"}}, small);
  EXPECT_EQ(small[0].Prefixes, small[1].Prefixes);
  ShapeManager::Expand({{8, 10}, {"A", "B", "C"}}, big);
  // Pointers are compared here, not contents: both entries are the pair A A, at counts 8 and 10,
  // and still hold separate lists.
  EXPECT_NE(big[0].Prefixes, big[1].Prefixes);
}

class ShapeManagerTest : public ringfall::testing::TowerTest {
 protected:
  // Replaces the authored table with `groups` before the manager is made.
  void UseTable(std::vector<ShapeGroup> groups) {
    // The factory runs after this method has returned, so it captures the groups by value.
    engine->resources().RegisterTemplate("ShapeData", [groups] {
      GameObject* go = CreateObject("ShapeData");
      go->AddComponent<ShapeData>()->groups = groups;
      return go;
    });
  }
};

TEST_F(ShapeManagerTest, RandomShapeLoadsTheTemplatesOfAnyEntryWithEqualChance) {
  UseTable({{{8, 12}, {"Slab"}}, {{10}, {"Slab", "Bevel"}}});
  ShapeManager* m = ShapeManager::Instance();
  ASSERT_EQ(m->Shapes().size(), 3u);
  // The manager keeps its copy of the table under its own object.
  EXPECT_EQ(m->transform()->childCount(), 1);
  std::map<std::string, int> seen;
  // The first group yields two entries and the second one, and the draw is over entries, not
  // groups. Each is expected about 200 times in 600, so a floor of 150 leaves room for chance.
  for (int i = 0; i < 600; ++i) {
    Shape s = m->RandomShape();
    std::string key = std::to_string(s.SegmentCount);
    for (auto& f : s.Fragments) {
      ASSERT_TRUE(f);
      EXPECT_TRUE(f->gameObject()->IsTemplate());
      key += " " + f->gameObject()->name();
    }
    ++seen[key];
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_GT(seen["8 Slab8"], 150);
  EXPECT_GT(seen["12 Slab12"], 150);
  EXPECT_GT(seen["10 Slab10 Bevel10"], 150);
}

TEST_F(ShapeManagerTest, TemplatePathIsPrefixThenCountAndMissingOnesAreLogged) {
  engine->resources().RegisterTemplate("Fragments/X12", [] {
    // The object's name differs from its path, which shows that the lookup goes by path.
    GameObject* go = CreateObject("X twelve");
    go->AddComponent<Fragment>();
    return go;
  });
  UseTable({{{12}, {"X", "Nope"}}});
  LogCapture log;
  Shape s = ShapeManager::Instance()->RandomShape();
  ASSERT_EQ(s.Fragments.size(), 2u);
  EXPECT_EQ(s.Fragments[0]->gameObject()->name(), "X twelve");
  // A fragment that fails to load keeps its place as a null, so positions still match the
  // prefixes.
  EXPECT_FALSE(s.Fragments[1]);
  EXPECT_EQ(log.Count(LogLevel::Error, "Fragments/Nope12"), 1);
}

TEST_F(ShapeManagerTest, AMissingTableLeavesAnEmptyCatalogue) {
  engine->resources().RegisterTemplate("ShapeData", [] { return CreateObject("no table"); });
  LogCapture log;
  ShapeManager* m = ShapeManager::Instance();
  EXPECT_TRUE(m->Shapes().empty());
  EXPECT_EQ(m->RandomShape().SegmentCount, 0);
  EXPECT_GE(log.Count(LogLevel::Error), 2);
}

}  // namespace
