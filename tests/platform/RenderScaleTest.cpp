#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "platform/render/RenderScale.h"

using namespace ringfall::platform;

namespace {
// Feeds `seconds` of frames that each take `frame` seconds.
void Frames(RenderScaler& s, double frame, double seconds) {
  for (double t = 0; t < seconds; t += frame) s.FrameTook(frame);
}
// Feeds `seconds` of frames whose length the scale gives: the scaler's clock.
template <class FrameAt>
void Frames(RenderScaler& s, FrameAt frameAt, double seconds, int* trials = nullptr, double* belowCap = nullptr) {
  for (double t = 0; t < seconds;) {
    const int step = s.step();
    const double frame = frameAt(s.scale());
    s.FrameTook(frame);
    t += frame;
    if (trials && s.step() > step && s.onTrial()) ++*trials;
    if (belowCap && s.step() > 0) *belowCap += frame;
  }
}
constexpr double kFast = 1.0 / 60.0, kSlow = 1.0 / 20.0;
// A scene too heavy for the budget even at the floor, whose cost goes with its pixels.
double Heavy(float scale) { return 0.1 * scale * scale; }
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
  Frames(s, Heavy, 30);
  EXPECT_NEAR(s.scale(), 0.5f, 1e-6) << "slow frames take it to the floor, and no lower";
  float before = s.scale();
  Frames(s, Heavy, 0.5);
  EXPECT_EQ(s.scale(), before);
  Frames(s, kFast, 120);
  EXPECT_EQ(s.scale(), 1.f) << "room to spare brings it back to the cap";
}

TEST(RenderScale, OneStepAtATimeWithHysteresis) {
  RenderScaler s;
  s.SetLimits({1.f, 0.5f});
  Frames(s, kSlow, 0.3);
  EXPECT_EQ(s.step(), 1) << "a quarter of a second of slow frames is one step";
  // Frames a little over the budget (between the two thresholds) neither raise nor lower it;
  // they are shorter than the slow ones, so the step down is kept.
  Frames(s, 1.0 / 55.0, 20);
  EXPECT_EQ(s.step(), 1);
  EXPECT_FALSE(s.onTrial());
  // Room to spare must last before a finer step is tried.
  Frames(s, kFast, 1.5);
  EXPECT_EQ(s.step(), 1);
  Frames(s, kFast, 1.0);
  EXPECT_EQ(s.step(), 0);
  // The finer step proves too slow: the next try waits twice as long. (The
  // first window after a move is passed over, and the trial takes two more.)
  Frames(s, kSlow, 0.6);
  ASSERT_EQ(s.step(), 1);
  Frames(s, kFast, 3.0);
  EXPECT_EQ(s.step(), 1) << "after one failed try, 2 s of room are not enough";
  Frames(s, kFast, 2.0);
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
  // The browser's backend works out the canvas's limits and sets them again
  // before every frame, resized or not: a scaler fed that way must take the same
  // steps as one whose limits were set once. A phone at 3 pixels a point, and a
  // 4K portrait screen whose cap comes from its long side.
  for (auto [w, h, density] : {std::tuple{1170, 2532, 3.0}, std::tuple{2160, 3840, 1.0}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const RenderScaleLimits limits = RenderScaleLimitsFor(w, h, density);
    RenderScaler once, everyFrame;
    once.SetLimits(limits);
    everyFrame.SetLimits(limits);
    int steps = 0;
    // Heavy frames (they shorten with the scale), then light ones, then heavy again.
    for (auto [frameAt, seconds] : {std::pair<double (*)(float), double>{Heavy, 20.0},
                                    {[](float) { return kFast; }, 10.0}, {Heavy, 20.0}}) {
      for (double t = 0; t < seconds;) {
        const double frame = frameAt(once.scale());
        const int before = once.step();
        once.FrameTook(frame);
        everyFrame.SetLimits(RenderScaleLimitsFor(w, h, density));
        everyFrame.FrameTook(frameAt(everyFrame.scale()));
        ASSERT_EQ(everyFrame.step(), once.step()) << "at " << t << " s";
        if (once.step() != before) ++steps;
        t += frame;
      }
    }
    EXPECT_GT(steps, 2) << "the scaler did take steps to keep";
  }
}

TEST(RenderScale, AStepDownThatDoesNotShortenTheFrameIsUndoneAndTriedLessAndLessOften) {
  // The frame is as long at every scale (the drawing is not what holds it up).
  RenderScaler s;
  s.SetLimits({1.f, 0.5f});
  Frames(s, kSlow, 0.3);
  ASSERT_EQ(s.step(), 1);
  ASSERT_TRUE(s.onTrial());
  Frames(s, kSlow, 1.0);
  EXPECT_EQ(s.step(), 0) << "no shorter: back to the cap";
  EXPECT_FALSE(s.onTrial());
  Frames(s, kSlow, 3.0);
  EXPECT_EQ(s.step(), 0) << "and it stays there for a while";
  int trials = 0;
  double below = 0.0;
  Frames(s, [](float) { return kSlow; }, 120.0, &trials, &below);
  EXPECT_EQ(s.step(), 0);
  EXPECT_LE(trials, 5) << "each try waits twice as long as the last, up to a minute";
  EXPECT_GE(trials, 2) << "but it does try again";
  EXPECT_LT(below, 0.05 * 120.0) << "seconds spent below the cap";
}

TEST(RenderScale, AStepDownThatShortensTheFrameIsKept) {
  // Each step down saves a quarter of the scene, not enough to reach the budget.
  RenderScaler s;
  s.SetLimits({1.f, 0.5f});
  Frames(s, Heavy, 20.0);
  EXPECT_NEAR(s.scale(), 0.5f, 1e-6);
  int trials = 0;
  Frames(s, Heavy, 60.0, &trials);
  EXPECT_NEAR(s.scale(), 0.5f, 1e-6) << "it stays at the floor";
  EXPECT_EQ(trials, 0);
  // Saving too little at the last steps: it keeps the steps that paid.
  RenderScaler t;
  t.SetLimits({1.f, 0.5f});
  const auto flattens = [](float scale) { return scale > 0.75f ? Heavy(scale) : 0.1 * 0.75 * 0.75; };
  Frames(t, flattens, 60.0);
  EXPECT_GT(t.scale(), 0.7f);
  EXPECT_LT(t.scale(), 1.f);
}

TEST(RenderScale, ACapBelowTheScreensPixelsIsKeptOnlyWhenItPays) {
  // Any scale below 1 draws the scene elsewhere and stretches it over the screen.
  struct Case {
    double stretch;
    float expected;
  } cases[] = {
      {0.04, 1.f},   // a software renderer: the stretch costs more than the scene saves
      {0.0, 0.4f},   // a GPU: the stretch is free, fewer pixels are a shorter frame
  };
  for (const Case& c : cases) {
    RenderScaler s;
    s.SetLimits({0.8f, 0.4f});
    EXPECT_FLOAT_EQ(s.scale(), 0.8f) << "it starts at the cap";
    const auto frameAt = [&](float scale) { return 0.1 * scale * scale + (scale < 1.f ? c.stretch : 0.0); };
    Frames(s, frameAt, 30.0);
    EXPECT_NEAR(s.scale(), c.expected, 1e-5) << "stretch " << c.stretch;
    const float settled = s.scale();
    double away = 0.0;
    for (double t = 0; t < 60.0;) {
      const double frame = frameAt(s.scale());
      s.FrameTook(frame);
      t += frame;
      if (s.scale() != settled) away += frame;
    }
    EXPECT_LT(away, 0.1 * 60.0) << "stretch " << c.stretch << ": seconds away from " << settled;
  }
}

namespace {
TEST(RenderScale, ADenseScreensCapIsNeverExceeded) {
  // A phone at 3 pixels a point is held to 2: the screen's own pixels are never
  // tried, however slow its frames. A window capped only by its long side may try them.
  const RenderScaleLimits phone = RenderScaleLimitsFor(1170, 2532, 3.0);
  EXPECT_FALSE(phone.ownPixels);
  EXPECT_TRUE(RenderScaleLimitsFor(1080, 2400, 1.0).ownPixels);
  RenderScaler s;
  s.SetLimits(phone);
  float finest = 0.f;
  for (double t = 0; t < 60.0;) {
    const double frame = Heavy(s.scale());
    s.FrameTook(frame);
    finest = std::max(finest, s.scale());
    t += frame;
  }
  EXPECT_LE(finest, phone.cap + 1e-6f);
}
}  // namespace
