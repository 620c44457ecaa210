#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/render/RenderScale.h"

using namespace ringfall::platform;

namespace {
// Feeds `seconds` of frames that each take `frame` seconds.
void Frames(RenderScaler& s, double frame, double seconds) {
  for (double t = 0; t < seconds; t += frame) s.FrameTook(frame);
}
// The same, as the browser's backend feeds them: the limits of the canvas are
// worked out and set again before every frame, whether or not it was resized.
void PageFrames(RenderScaler& s, int width, int height, double density, double frame, double seconds) {
  for (double t = 0; t < seconds; t += frame) {
    s.SetLimits(RenderScaleLimitsFor(width, height, density));
    s.FrameTook(frame);
  }
}
constexpr double kFast = 1.0 / 60.0, kSlow = 1.0 / 20.0;
}  // namespace

TEST(RenderScale, TheCapKeepsTwoPixelsAPointAndALongSideOf1920) {
  struct Case {
    int w, h;
    double density;
    float cap, floor;
  } cases[] = {
      {540, 960, 1.0, 1.f, 0.5f},             // a desktop window: every pixel
      {780, 1688, 2.0, 1.f, 0.5f},            // a phone at 2 pixels a point
      {1170, 2532, 3.0, 2.f / 3.f, 1 / 3.f},  // at 3: two of every three pixels
      {1440, 3120, 3.5, 0.5714f, 0.2857f},    // 2 / 3.5
      {2160, 3840, 1.0, 0.5f, 0.25f},         // a 4K portrait screen: 1920 of its 3840 rows
      {0, 0, 0.0, 1.f, 0.5f},                 // not laid out yet
  };
  for (const Case& c : cases) {
    RenderScaleLimits l = RenderScaleLimitsFor(c.w, c.h, c.density);
    EXPECT_NEAR(l.cap, c.cap, 1e-3) << c.w << "x" << c.h << " at " << c.density;
    EXPECT_NEAR(l.floor, c.floor, 1e-3) << c.w << "x" << c.h << " at " << c.density;
  }
}

TEST(RenderScale, ParsesAutoAndScalesFromAQuarterToOne) {
  EXPECT_EQ(ParseRenderScale("auto"), 0.f);
  EXPECT_EQ(ParseRenderScale("0.5"), 0.5f);
  EXPECT_EQ(ParseRenderScale("1"), 1.f);
  EXPECT_EQ(ParseRenderScale("0.25"), 0.25f);
  for (const char* bad : {"", "0", "0.2", "1.5", "-1", "half", "0.5x", "nan", "inf"})
    EXPECT_FALSE(ParseRenderScale(bad)) << bad;
}

TEST(RenderScale, SlowFramesStepDownToTheFloorAndFastOnesBackUpToTheCap) {
  RenderScaler s;
  s.SetLimits({1.f, 0.5f});
  EXPECT_EQ(s.scale(), 1.f) << "it starts at the cap";
  Frames(s, kFast, 10);
  EXPECT_EQ(s.scale(), 1.f) << "frames within the budget keep it";
  Frames(s, kSlow, 30);
  EXPECT_NEAR(s.scale(), 0.5f, 1e-6) << "slow frames take it to the floor, and no lower";
  float before = s.scale();
  Frames(s, kSlow, 0.5);
  EXPECT_EQ(s.scale(), before);
  Frames(s, kFast, 120);
  EXPECT_EQ(s.scale(), 1.f) << "room to spare brings it back to the cap";
}

TEST(RenderScale, OneStepAtATimeWithHysteresis) {
  RenderScaler s;
  s.SetLimits({1.f, 0.5f});
  Frames(s, kSlow, 0.3);
  EXPECT_EQ(s.step(), 1) << "a quarter of a second of slow frames is one step";
  // Frames a little over the budget (between the two thresholds) neither raise nor lower it.
  Frames(s, 1.0 / 55.0, 20);
  EXPECT_EQ(s.step(), 1);
  // Room to spare must last before a finer step is tried.
  Frames(s, kFast, 1.5);
  EXPECT_EQ(s.step(), 1);
  Frames(s, kFast, 1.0);
  EXPECT_EQ(s.step(), 0);
  // The finer step proves too slow: the next try waits twice as long.
  Frames(s, kSlow, 0.3);
  ASSERT_EQ(s.step(), 1);
  Frames(s, kFast, 3.0);
  EXPECT_EQ(s.step(), 1) << "after one failed try, 2 s of room are not enough";
  Frames(s, kFast, 1.5);
  EXPECT_EQ(s.step(), 0);
}

TEST(RenderScale, IgnoresStallsAndStaysPutWhenFixed) {
  RenderScaler s;
  s.SetLimits({1.f, 0.5f});
  for (int i = 0; i < 20; ++i) s.FrameTook(5.0);  // a hidden tab's gaps
  EXPECT_EQ(s.step(), 0);
  s.SetFixed(0.6f);
  Frames(s, kSlow, 30);
  EXPECT_EQ(s.scale(), 0.6f);
  EXPECT_FALSE(s.adaptive());
  // New limits (a turned or resized screen) start again from the new cap.
  RenderScaler t;
  t.SetLimits({1.f, 0.5f});
  Frames(t, kSlow, 30);
  t.SetLimits({0.8f, 0.4f});
  EXPECT_FLOAT_EQ(t.scale(), 0.8f);
}

TEST(RenderScale, LimitsSetAgainUnchangedEveryFrameKeepWhatTheScalerLearned) {
  // A phone at 3 pixels a point, and a 4K portrait screen whose cap comes from its long side.
  for (auto [w, h, density] : {std::tuple{1170, 2532, 3.0}, std::tuple{2160, 3840, 1.0}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    RenderScaler s;
    PageFrames(s, w, h, density, kSlow, 0.3);
    EXPECT_EQ(s.step(), 1) << "the step down is kept";
    PageFrames(s, w, h, density, kFast, 2.5);
    EXPECT_EQ(s.step(), 0) << "and so is the time with room to spare";
    PageFrames(s, w, h, density, kSlow, 0.3);
    ASSERT_EQ(s.step(), 1);
    PageFrames(s, w, h, density, kFast, 3.0);
    EXPECT_EQ(s.step(), 1) << "and the longer wait after a finer step failed";
    PageFrames(s, w, h, density, kSlow, 30);
    EXPECT_NEAR(s.scale(), RenderScaleLimitsFor(w, h, density).floor, 1e-6) << "all the way to the floor";
  }
}
