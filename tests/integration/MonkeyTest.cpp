// The random-touch soak of the whole shell, a few minutes of game time: every
// invariant holds after every frame, and the run goes through the screens and
// the ads' outcomes it is meant to try.
#include <gtest/gtest.h>

#include "app/Monkey.h"

namespace {

using ringfall::app::DescribeMonkey;
using ringfall::app::MonkeyOptions;
using ringfall::app::MonkeyReport;
using ringfall::app::RunMonkey;

TEST(Monkey, FourMinutesOfRandomTouchesLeaveEveryScreenSound) {
  MonkeyOptions o;
  o.minutes = 4;
  o.seed = 7;
  const MonkeyReport r = RunMonkey(o);
  const std::string report = DescribeMonkey(o, r);
  ASSERT_TRUE(r.clean) << report;
  EXPECT_EQ(r.frames, 4 * 60 * 60);
  EXPECT_GT(r.probes, 3) << report;
  for (const char* state : {"gameplay: in play", "screen: Home", "screen: Revive", "screen: Complete", "screen: Shop",
                            "popup: Exit", "popup: ShowItemPopup", "ad: rewarded video", "ad: interstitial"})
    EXPECT_GT(r.entries.count(state) ? r.entries.at(state) : 0, 0) << state << "\n" << report;
  for (const char* outcome : {"answered watched", "answered failed", "ad closed early", "ad opened after the time-out"})
    EXPECT_GT(r.adOutcomes.count(outcome) ? r.adOutcomes.at(outcome) : 0, 0) << outcome << "\n" << report;
}

}  // namespace
