/*
 * Plays scripted touches and keys through the engine and compares what a component sees in each
 * frame with a list of short strings. A separate test pins down the random source: repeatable
 * seeds, range ends and GUID marker bits.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "support/EngineFixture.h"

using namespace ringfall::platform;
using ringfall::testing::EngineTest;

namespace {
class TouchLog : public MonoBehaviour {
  RF_COMPONENT(TouchLog)
 public:
  std::vector<std::string> seen;
  void Update() override {
    std::string s;
    for (int i = 0; i < Input::touchCount(); ++i) {
      Touch t = Input::GetTouch(i);
      // Indexed by the phase's numeric value, so the letters must stay in the order of the enum.
      const char* names[] = {"B", "M", "S", "E", "C"};
      s += std::to_string(t.fingerId) + names[static_cast<int>(t.phase)];
    }
    if (Input::GetKeyDown(KeyCode::Space)) s += "space";
    if (Input::GetKeyDown(KeyCode::Escape)) s += "back";
    // Empty frames are stored too, so an entry's index is its frame number.
    seen.push_back(s);
  }
};
}  // namespace

using InputTest = EngineTest;

TEST_F(InputTest, ScriptedTouchesGetPhasesAndKeysArePressedOnce) {
  auto* log = CreateObject()->AddComponent<TouchLog>();
  script->TouchDown(1, 0, {100, 100}).TouchMove(3, 0, {120, 100}).TouchDown(3, 1, {5, 5}).TouchUp(4, 0, {120, 100});
  // Space stays down from frame 6 to 8, yet only entry 6 may show it, because GetKeyDown reports
  // the press and not the hold.
  script->TouchUp(5, 1, {5, 5})
      .Key(6, KeyCode::Space, true)
      .Key(8, KeyCode::Space, false)
      .Key(9, KeyCode::Escape, true);
  Frames(11);
  EXPECT_EQ(log->seen, (std::vector<std::string>{"", "0B", "0S", "0M1B", "0E1S", "1E", "space", "", "", "back", ""}));
}

TEST(RandomTest, SeededSourceRepeatsAndRangesKeepTheirEnds) {
  Random::InitState(7);
  std::vector<int> a;
  for (int i = 0; i < 20; ++i) a.push_back(Random::Range(0, 1000));
  Random::InitState(7);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 1000), a[static_cast<size_t>(i)]);
  // An empty or reversed range gives back its first argument.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(Random::Range(0, 3));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
  for (int i = 0; i < 1000; ++i) {
    float f = Random::Range(-1.f, 1.f);
    EXPECT_GE(f, -1.f);
    EXPECT_LE(f, 1.f);
  }
  auto g = Random::NewGuid();
  // A random GUID carries version 4 in the high half of byte 6 and the variant bits 10 at the top
  // of byte 8.
  EXPECT_EQ(g[6] >> 4, 4);
  EXPECT_EQ(g[8] >> 6, 2);
}
