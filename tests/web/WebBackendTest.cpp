/*
 * Exercises the browser backend's layout and touch helpers directly, without building an engine or
 * a canvas: scaling safe-area insets, numbering fingers and spreading finger events over frames.
 * The tests are sequences on one object, so an expectation depends on the calls before it. The
 * last one pushes events into a FingerEvents queue, delivers them to an InputState and begins a
 * frame to see what the game would read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/web/WebBackend.h"

using namespace ringfall::platform;

TEST(WebBackend, SafeAreaInsetsBecomeCanvasPixels) {
  // Insets scale by canvas pixels over CSS pixels: 1170 / 390 = 3 turns 47 into 141. The last row
  // wants zeros where the CSS size is zero and that ratio has no value.
  struct Case {
    SafeInsets css;
    double cssW, cssH;
    int dw, dh;
    SafeInsets want;
  } cases[] = {
      {{47, 0, 34, 0}, 390, 844, 1170, 2532, {141, 0, 102, 0}},  // a notched phone at density 3
      {{0, 44, 21, 44}, 844, 390, 2532, 1170, {0, 132, 63, 132}},  // the same phone on its side
      {{0, 0, 0, 0}, 540, 960, 540, 960, {0, 0, 0, 0}},            // a desktop browser
      {{-5, 0, 0, 0}, 0, 0, 1, 1, {0, 0, 0, 0}},                   // nonsense and a canvas not laid out
  };
  for (const Case& c : cases) EXPECT_EQ(SafeInsetsInPixels(c.css, c.cssW, c.cssH, c.dw, c.dh), c.want) << c.dw;
}

TEST(WebBackend, TouchesTakeTheLowestFreeFingerAndTheMouseIsFingerZero) {
  FingerNumbers f;
  EXPECT_EQ(f.For(1001, true), 0);
  EXPECT_EQ(f.For(1002, true), 1);
  EXPECT_EQ(f.For(1001, false), 0) << "a held touch keeps its finger";
  EXPECT_FALSE(f.PressMouse()) << "finger 0 is held by a touch";
  f.Release(1001);
  EXPECT_EQ(f.For(1001, false), -1) << "a released touch has no finger";
  EXPECT_TRUE(f.PressMouse());
  EXPECT_FALSE(f.PressMouse()) << "one mouse";
  EXPECT_EQ(f.For(1003, true), 2) << "0 is the mouse's, 1 is held";
  f.ReleaseMouse();
  EXPECT_EQ(f.For(1004, true), 0);
  int held = 0;
  f.ForEach([&](long, int) { ++held; });
  // Touches 1002, 1003 and 1004 remain; 1001 and the mouse were released.
  EXPECT_EQ(held, 3);
  f.Clear();
  EXPECT_EQ(f.For(1002, false), -1);
  EXPECT_FALSE(f.MouseDown());
}

TEST(WebBackend, MoreTouchesThanAnyScreenReportsAreRefusedNotMisnumbered) {
  FingerNumbers f;
  int last = -1;
  for (long t = 0; t < 40; ++t) {
    int n = f.For(t, true);
    if (n < 0) break;
    EXPECT_EQ(n, last + 1);
    last = n;
  }
  // Fingers 0 to 31 were given out, so the loop ended at the refusal of t = 32, not by running out
  // of touches.
  EXPECT_EQ(last, 31);
  EXPECT_EQ(f.For(99, true), -1);
}

// The phases the game reads at the start of a frame.
std::vector<TouchPhase> Phases(InputState& input) {
  // Each call begins a new frame, so call this once per Deliver.
  input.BeginFrame();
  std::vector<TouchPhase> out;
  for (const Touch& t : input.Touches()) out.push_back(t.phase);
  return out;
}

TEST(WebBackend, AReleaseAndTheNextPressOfAFingerLandInTwoFrames) {
  using Kind = FingerEvents::Kind;
  InputState input;
  FingerEvents events;
  // A tap and at once a new press of the same finger, all between two frames.
  events.Push(Kind::Down, 0, {10, 10});
  events.Push(Kind::Up, 0, {10, 10});
  events.Push(Kind::Down, 0, {20, 20});
  events.Push(Kind::Move, 0, {25, 25});
  events.Deliver(input);
  EXPECT_EQ(Phases(input), (std::vector<TouchPhase>{TouchPhase::Began})) << "the tap shows its start first";
  EXPECT_EQ(events.Pending(), 2u) << "the new press waits";
  events.Deliver(input);
  EXPECT_EQ(Phases(input), (std::vector<TouchPhase>{TouchPhase::Ended, TouchPhase::Began}))
      << "the tap's end, then the new press as a finger of its own";
  EXPECT_EQ(events.Pending(), 0u);
  // The Move arrived with its Down, so the touch still reads Began but already stands at the later
  // point, not at {20, 20}.
  EXPECT_TRUE(input.Touches().back().position == (Vector2{25, 25}));
  // Other fingers go on as they came.
  events.Push(Kind::Up, 0, {25, 25});
  events.Push(Kind::Down, 1, {30, 30});
  events.Deliver(input);
  EXPECT_EQ(Phases(input), (std::vector<TouchPhase>{TouchPhase::Ended, TouchPhase::Began}));
}
