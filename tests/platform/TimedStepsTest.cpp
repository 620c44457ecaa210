/*
 * Drives coroutines, tweens and delayed calls through the fixture's engine, a counted number of
 * frames at a time, and checks what has happened by then. A frame is a sixtieth of a second, so
 * every expected value follows from a frame count. Host's routines write each stage they reach
 * into its steps, which the tests read between frames. Several tests also check that finished or
 * ownerless work leaves the engine's own counts at zero.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Routine.h"
#include "platform/tween/Tween.h"
#include "support/EngineFixture.h"

using namespace ringfall::platform;
using ringfall::testing::EngineTest;

namespace {
class Host : public MonoBehaviour {
  RF_COMPONENT(Host)
 public:
  std::vector<std::string> steps;
  Routine Sequence() {
    steps.push_back("begin");
    co_await WaitForSeconds{0.1f};
    steps.push_back("after 0.1");
    co_await NextFrame{};
    steps.push_back("next frame");
    // Child starts within the same resume, so "next frame" and "child" are both written on one
    // frame.
    co_await Child();
    steps.push_back("after child");
  }
  Routine Child() {
    steps.push_back("child");
    co_await WaitForSeconds{0.05f};
    steps.push_back("child done");
  }
  // Never returns by itself: only the loss or deactivation of its owner can end it.
  Routine Forever() {
    for (;;) {
      steps.push_back("tick");
      co_await NextFrame{};
    }
  }
};
}  // namespace

using TimedSteps = EngineTest;

TEST_F(TimedSteps, RoutineWaitsSecondsFramesAndChildren) {
  auto* h = CreateObject("h")->AddComponent<Host>();
  StartCoroutine(h, h->Sequence());
  EXPECT_EQ(h->steps, (std::vector<std::string>{"begin"})) << "runs at once up to its first wait";
  Frames(5);  // 0.083 s
  EXPECT_EQ(h->steps.size(), 1u);
  Frames(1);  // 0.1 s: the wait of 0.1 ends on this frame despite float rounding
  EXPECT_EQ(h->steps.back(), "after 0.1");
  Frames(1);
  EXPECT_EQ(h->steps.back(), "child");
  // 0.05 s is three frames. The parent resumes on the frame its child ends, so "child done" is
  // already followed by "after child".
  Frames(3);
  EXPECT_EQ(h->steps.back(), "after child");
  EXPECT_EQ(engine->routines().Count(), 0u);
}

TEST_F(TimedSteps, RoutinesStopWithTheirOwnerAndOnDeactivation) {
  auto* a = CreateObject("a")->AddComponent<Host>();
  auto* b = CreateObject("b")->AddComponent<Host>();
  StartCoroutine(a, a->Forever());
  StartCoroutine(b, b->Forever());
  Frames(2);
  // One tick on starting and one for each of the two frames.
  EXPECT_EQ(a->steps.size(), 3u);
  Destroy(a->gameObject());
  b->gameObject()->SetActive(false);
  size_t bSteps = b->steps.size();
  Frames(3);
  EXPECT_EQ(engine->routines().Count(), 0u);
  EXPECT_EQ(b->steps.size(), bSteps);
}

TEST_F(TimedSteps, TweenEasesToItsEndAndCompletesOnce) {
  Transform* t = CreateObject("t")->transform();
  int completed = 0, updates = 0;
  Tween::Scale(t, 2.f, 0.5f).SetEase(Ease::Linear).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completed; });
  Frames(15);  // 0.25 s
  EXPECT_NEAR(t->localScale().x, 1.5f, 1e-3f);
  Frames(20);
  EXPECT_FLOAT_EQ(t->localScale().x, 2.f);
  EXPECT_EQ(completed, 1);
  // 0.5 s is 30 frames; the last five of the 35 run add no update.
  EXPECT_EQ(updates, 30);
  EXPECT_EQ(engine->tweens().Count(), 0u);
}

TEST_F(TimedSteps, TweenOfADestroyedTargetEndsQuietly) {
  Transform* t = CreateObject("t")->transform();
  bool completed = false;
  Tween::Move(t, {0, 10, 0}, 0.5f).OnComplete([&] { completed = true; });
  Frames(5);
  Destroy(t->gameObject());
  Frames(60);
  EXPECT_FALSE(completed);
  EXPECT_EQ(engine->tweens().Count(), 0u);
}

TEST_F(TimedSteps, TweenControlsAndLoops) {
  Transform* t = CreateObject("t")->transform();
  Tween tw = Tween::Scale(t, 3.f, 0.5f).SetEase(Ease::Linear);
  // A fifth of the way: the scale stands at about 1 + 2 * 0.2 = 1.4.
  Frames(6);
  tw.Pause();
  float paused = t->localScale().x;
  Frames(10);
  EXPECT_FLOAT_EQ(t->localScale().x, paused);
  tw.Kill();  // without completing
  EXPECT_FALSE(tw.IsActive());
  Frames(30);
  EXPECT_FLOAT_EQ(t->localScale().x, paused);

  int cycles = 0;
  Transform* y = CreateObject("y")->transform();
  Tween::Float(
      y, [y] { return y->localPosition().y; },
      [y](float v) {
        y->SetLocalPosition({0, v, 0});
      },
      1.f, 0.1f)
      .SetEase(Ease::Linear)
      .SetLoops(4, LoopType::Yoyo)
      .OnStepComplete([&] { ++cycles; });
  // A cycle is 6 frames, so four end by frame 24. The end of the last one raises no step callback,
  // hence 3.
  Frames(25);
  EXPECT_EQ(cycles, 3);
  EXPECT_NEAR(y->localPosition().y, 0.f, 1e-4f) << "an even number of yoyo cycles ends at the start";
}

TEST_F(TimedSteps, RealTimeTweensIgnoreTheTimeScaleAndPunchReturnsToStart) {
  Transform* t = CreateObject("t")->transform();
  engine->SetTimeScale(0.f);
  // SetUpdate(true) puts the tween on unscaled time; at time scale 0 it would otherwise stand
  // still.
  Tween::PunchScale(t, {0.3f, 0.3f, 0.3f}, 0.3f).SetUpdate(true);
  Frames(10);
  EXPECT_NE(t->localScale().x, 1.f);
  Frames(15);
  EXPECT_NEAR(t->localScale().x, 1.f, 1e-5f);
}

TEST_F(TimedSteps, DelayedCallsFireOnceAndDieWithTheirOwner) {
  GameObject* owner = CreateObject("owner");
  int fired = 0, orphan = 0;
  engine->Invoke(owner->transform(), 0.1f, [&] { ++fired; });
  // With no owner there is nothing whose end could cancel the call.
  engine->Invoke(nullptr, 0.1f, [&] { ++orphan; });
  GameObject* doomed = CreateObject("doomed");
  int doomedFired = 0;
  engine->Invoke(doomed->transform(), 0.1f, [&] { ++doomedFired; });
  Destroy(doomed);
  Frames(10);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(orphan, 1);
  EXPECT_EQ(doomedFired, 0);
}
