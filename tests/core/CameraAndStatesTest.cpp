/*
 * Tests how the camera follows a target height and how the state manager switches states. Camera
 * calls set a target, which the camera approaches frame by frame, except for Set, which moves it
 * at once. The state tests record each call in a shared log and compare the order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CameraController.h"
#include "core/GameState.h"
#include "foundation/Config.h"
#include "support/EngineFixture.h"

using namespace ringfall;
using namespace ringfall::platform;
using ringfall::testing::EngineTest;

using CameraTest = EngineTest;

TEST_F(CameraTest, GlidesAtSmashSpeedAndLandsExactlyOnTheTarget) {
  GameObject* cam = CreateObject("Camera");
  cam->transform()->SetLocalPosition({1, 10, -8});
  auto* cc = cam->AddComponent<CameraController>();
  EXPECT_FLOAT_EQ(cc->Target(), 10.f) << "the target starts at the camera's height";
  Frames(3);
  EXPECT_FLOAT_EQ(cam->transform()->localPosition().y, 10.f) << "no target change, no move";
  cc->Chase(9.f);
  Frames(1);  // 20 units/s at 1/60 s
  EXPECT_NEAR(cam->transform()->localPosition().y, 10.f - 20.f / 60.f, 1e-4f);
  // One unit at a third of a unit per frame takes three frames; the other frames would show any
  // drift past the target.
  Frames(10);
  EXPECT_FLOAT_EQ(cam->transform()->localPosition().y, 9.f) << "never overshoots";
  EXPECT_FLOAT_EQ(cam->transform()->localPosition().x, 1.f);
  EXPECT_FLOAT_EQ(cam->transform()->localPosition().z, -8.f);
  cc->Chase(9.5f);  // upwards at the same speed
  Frames(1);
  EXPECT_NEAR(cam->transform()->localPosition().y, 9.f + 20.f / 60.f, 1e-4f);
  Frames(5);
  EXPECT_FLOAT_EQ(cam->transform()->localPosition().y, 9.5f);
}

TEST_F(CameraTest, ChaseDownOnlyLowersAndSetJumpsAtOnce) {
  auto* cc = CreateObject("Camera")->AddComponent<CameraController>();
  cc->Set(20.f);
  EXPECT_FLOAT_EQ(cc->transform()->localPosition().y, 20.f);
  cc->ChaseDown(25.f);
  EXPECT_FLOAT_EQ(cc->Target(), 20.f);
  cc->ChaseDown(15.f);
  EXPECT_FLOAT_EQ(cc->Target(), 15.f);
  cc->Chase(30.f);
  EXPECT_FLOAT_EQ(cc->Target(), 30.f);
}

// Camera heights here are local, but the limit is tested on the world height, and strictly: 5 +
// 2.5 = 7.5 follows, while exactly 7 does not.
TEST_F(CameraTest, FollowsTheBallOnlyWhileAboveTheFloorHeight) {
  struct Case {
    float parentY, localY;
    bool follows;
  };
  // The world height decides: a camera under a raised parent counts from there.
  for (Case c : {Case{0, 7.5f, true}, Case{0, 7.f, false}, Case{0, 3.f, false}, Case{5, 2.5f, true}}) {
    GameObject* rig = CreateObject("Rig");
    rig->transform()->SetLocalPosition({0, c.parentY, 0});
    auto* cc = CreateObject("Camera")->AddComponent<CameraController>();
    cc->transform()->SetParent(rig->transform(), false);
    cc->Set(c.localY);
    EXPECT_EQ(cc->Follows(), c.follows) << c.parentY << " + " << c.localY;
    cc->Follow(c.localY + 4.f);
    EXPECT_FLOAT_EQ(cc->Target(), c.follows ? c.localY + 4.f : c.localY) << c.parentY << " + " << c.localY;
    // Starting from 7.5, Follow has set the target to 11.5, so 15.5 is ignored and 6.5 is taken.
    // No frame runs in between, so the camera still stands at 7.5 and goes on following although
    // the new target is under the limit.
    cc->FollowDown(c.localY + 8.f);  // above the target: never
    cc->FollowDown(c.localY - 1.f);
    EXPECT_FLOAT_EQ(cc->Target(), c.follows ? c.localY - 1.f : c.localY) << c.parentY << " + " << c.localY;
  }
}

namespace {
// Writes its name and the call to a log shared by several states, so that the order between states
// shows. The log isn't owned and must outlive the state.
struct Logged : GameState {
  std::string name;
  std::vector<std::string>* log;
  // Optional; runs inside Enter after the entry is logged, which lets a test switch state from
  // there.
  std::function<void()> onEnter;
  Logged(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  void Enter() override {
    log->push_back(name + ".Enter");
    if (onEnter) onEnter();
  }
  void Exit() override { log->push_back(name + ".Exit"); }
  void Execute() override { log->push_back(name + ".Execute"); }
};
}  // namespace

TEST(GameStateManagerTest, SwitchesOnceAndAnEnterMayMoveOn) {
  std::vector<std::string> log;
  Logged init("init", &log), play("play", &log);
  GameStateManager m;
  m.Update();  // no state: nothing
  // The switch to play happens while the manager is still inside its switch to init. The manager
  // must already hold init as its state when it calls Enter, or init.Exit would be missing from
  // the log, and it must not put init back once Enter returns.
  init.onEnter = [&] { m.ChangeState(&play); };
  m.ChangeState(&init);
  EXPECT_EQ(m.State(), &play);
  EXPECT_EQ(log, (std::vector<std::string>{"init.Enter", "init.Exit", "play.Enter"}));
  log.clear();
  m.ChangeState(&play);  // the current state: neither Exit nor Enter
  m.Update();
  EXPECT_EQ(log, (std::vector<std::string>{"play.Execute"}));
}
