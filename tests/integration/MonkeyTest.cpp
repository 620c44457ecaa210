// The random-touch soak of the whole shell, a few minutes of game time: every
// invariant holds after every frame, and the runs go through the screens and
// the ads' outcomes they are meant to try.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "BuildSettings.h"
#include "studio/Monkey.h"

namespace {

using ringfall::studio::DescribeMonkey;
using ringfall::studio::MonkeyOptions;
using ringfall::studio::MonkeyReport;
using ringfall::studio::RunMonkey;

TEST(Monkey, RandomTouchesOnTwoSeedsLeaveEveryScreenSound) {
  std::map<std::string, int> states, outcomes;
  std::string reports;
  // Two seeds whose runs between them reach every screen and outcome below.
  for (uint32_t seed : {6u, 13u}) {
    MonkeyOptions o;
    o.minutes = 3;
    o.seed = seed;
    const MonkeyReport r = RunMonkey(o);
    const std::string report = DescribeMonkey(o, r);
    ASSERT_TRUE(r.clean) << report;
    EXPECT_EQ(r.frames, 3 * 60 * 60);
    EXPECT_GT(r.probes, 3) << report;
    for (const auto& [name, n] : r.entries) states[name] += n;
    for (const auto& [name, n] : r.adOutcomes) outcomes[name] += n;
    reports += report;
  }
  // A studio build's tuning switch and promoted videos take some of the touches
  // and change the runs: there every invariant still holds, but which screens and
  // outcomes two short runs happen to reach is the shipped game's to check.
  if (ringfall::build::kTuning || ringfall::build::kXPromo) return;
  for (const char* state : {"gameplay: in play", "screen: Home", "screen: Revive", "screen: Complete", "screen: Shop",
                            "popup: Exit", "popup: Rate", "popup: ShowItemPopup", "ad: rewarded video",
                            "ad: interstitial"})
    EXPECT_GT(states[state], 0) << state << "\n" << reports;
  for (const char* outcome : {"answered watched", "answered closed", "answered failed", "answered not available",
                              "ad closed early", "ad opened after the time-out", "revived"})
    EXPECT_GT(outcomes[outcome], 0) << outcome << "\n" << reports;
}

}  // namespace
