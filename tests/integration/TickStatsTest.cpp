// What --stats makes of a run's ticks, on clocks the test moves by hand: the
// steady clock every tick, the processor clock only when a tick could change the
// figures and every few ticks besides.
#include <gtest/gtest.h>

#include "app/TickStats.h"

namespace {

using ringfall::app::TickStats;

struct FakeClocks {
  static inline double real = 0;       // ms
  static inline double processor = 0;  // ms
  static inline int processorReads = 0;
  static inline bool home = false;
  static TickStats::Sources Sources() {
    return {[] { return real; }, [] {
              ++processorReads;
              return processor;
            },
            [] { return home; }};
  }
};

class TickStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeClocks::real = FakeClocks::processor = 0;
    FakeClocks::processorReads = 0;
    FakeClocks::home = false;
  }
  // One tick of `realMs` on the wall clock, of which the main thread worked `processorMs`.
  void Tick(double realMs, double processorMs) {
    stats.Begin();
    FakeClocks::real += realMs;
    FakeClocks::processor += processorMs;
    stats.End(++frame);
  }
  void ReachHome() {
    Tick(5, 5);
    FakeClocks::home = true;
    Tick(5, 5);
    ASSERT_TRUE(stats.HomeShown());
  }
  TickStats stats{FakeClocks::Sources()};
  int frame = 0;
};

TEST_F(TickStatsTest, TheStartUpIsNotATickAndShortTicksReadTheProcessorClockOnlyNowAndThen) {
  for (int i = 0; i < 3; ++i) Tick(40, 40);
  EXPECT_FALSE(stats.HomeShown());
  ReachHome();
  EXPECT_EQ(stats.Ticks(), 0) << "the ticks up to the home screen are the start-up's";
  EXPECT_EQ(stats.LongestMs(), 0);

  Tick(2, 2);  // sets the longest: checked
  const int reads = FakeClocks::processorReads;
  for (int i = 0; i < 10 * TickStats::kProcessorEvery; ++i) Tick(0.01, 0.01);
  EXPECT_EQ(FakeClocks::processorReads - reads, 10) << "one read every " << TickStats::kProcessorEvery << " ticks";
  EXPECT_DOUBLE_EQ(stats.LongestMs(), 2);
  EXPECT_EQ(stats.Ticks(), 1 + 10 * TickStats::kProcessorEvery);
  EXPECT_NEAR(stats.MeanMs(), (2 + 0.1 * TickStats::kProcessorEvery) / static_cast<double>(stats.Ticks()), 1e-9);
}

TEST_F(TickStatsTest, ALongTickCountsItsWorkNotTheTimeTheMachineTookAwayOrItWaited) {
  ReachHome();
  struct Case {
    const char* what;
    double realMs, processorMs;
    double longest;  // after the tick
    int over;        // ticks over a frame by then
    int frame;       // of the longest (the home screen showed at frame 2)
  } cases[] = {
      {"a tick of real work", 3, 3, 3, 0, 3},
      {"the processor taken away for 30 ms", 30.5, 0.5, 3, 0, 3},
      {"a wait of 25 ms on a file or the drawing", 26, 1, 3, 0, 3},
      {"a tick that stutters", 20, 20, 20, 1, 6},
      {"the same, also interrupted", 50, 18, 20, 2, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tick(c.realMs, c.processorMs);
    EXPECT_NEAR(stats.LongestMs(), c.longest, 1e-9);
    EXPECT_EQ(stats.OverBudget(), c.over);
    EXPECT_EQ(stats.LongestFrame(), c.frame);
  }
}

TEST_F(TickStatsTest, AnInterruptedTickCountsAtMostTheShortTicksSinceTheLastRead) {
  ReachHome();
  Tick(1, 1);
  for (int i = 0; i < 5; ++i) Tick(0.1, 0.1);
  Tick(40, 2);  // 2 ms of work, 38 ms off the processor
  EXPECT_NEAR(stats.LongestMs(), 2.5, 1e-9) << "its own 2 ms and the 0.5 ms of the five ticks before it";
}

}  // namespace
