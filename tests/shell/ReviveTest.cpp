// The revive screen against every answer an ad can give, with the ad SDK
// scripted event by event, in the booted game after a lost run.
#include <gtest/gtest.h>

#include <stdexcept>

#include "content/GameContent.h"
#include "content/ShellScenes.h"
#include "core/Ball.h"
#include "core/Gameplay.h"
#include "levelgen/Fragment.h"
#include "levelgen/Layer.h"
#include "levelgen/Level.h"
#include "player/Profile.h"
#include "services/AdMediation.h"
#include "services/Ads.h"
#include "services/ServiceHost.h"
#include "shell/SceneManager.h"
#include "shell/screens/UIRevive.h"
#include "support/BootedGame.h"
#include "support/ScriptedAds.h"

namespace ringfall::testing {
namespace {

using namespace platform;

class ReviveTest : public BootedGameTest {
 protected:
  void SetUp() override {
    BootedGameTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Boot(LocalOptions(), [this] { ads = &ScriptedAds::Install(*engine); }));
    ASSERT_NE(Gameplay::Instance(), nullptr);
    // Lose the run on an obstacle ring.
    MakeTopRings(1, FragmentType::Obstacle);
    Gameplay::Instance()->SetScore(7);
    engine->input().FingerDown(0, {540, 900});
    ASSERT_TRUE(RunUntil([] { return Gameplay::Instance()->IsLost(); }, 300));
    engine->input().FingerUp(0, {540, 900});
    lost = Gameplay::Instance();
    lostId = lost ? lost->InstanceId() : 0;
    ASSERT_TRUE(RunUntil([this] { return Revive() != nullptr; }, 60)) << "the revive screen opens after the loss";
    Frames(5);
  }
  UIRevive* Revive() {
    auto* r = dynamic_cast<UIRevive*>(Screens().GetLoadedScene(SceneID::Revive));
    return r && r->gameObject()->activeInHierarchy() ? r : nullptr;
  }
  // True once a new game's controller is playing (the level started again).
  // A new controller may sit at the old one's address: its id tells them apart.
  bool Restarted() {
    Gameplay* g = Gameplay::Instance();
    return g && g->InstanceId() != lostId && g->IsPlaying();
  }
  // The shown revive screen; a test that finds none fails with this message
  // (gtest reports the exception) instead of crashing the program.
  UIRevive& Screen() {
    UIRevive* r = Revive();
    if (!r) throw std::runtime_error("the revive screen is not shown");
    return *r;
  }
  float Fill() { return Screen().fillImage->fillAmount(); }
  int Shows() const { return ads->Count("ShowRewardedVideo revive"); }

  ScriptedAds* ads = nullptr;
  Gameplay* lost = nullptr;
  uint64_t lostId = 0;
};

TEST_F(ReviveTest, AWatchedVideoGoesOnWithTheSameScore) {
  Screen().Revive();
  Frames(2);
  ASSERT_EQ(Shows(), 1);
  EXPECT_FALSE(Screen().Counting()) << "the countdown waits for the video";
  ads->rv.opened();
  ads->rv.started();
  Frames(60 * 10);  // an open ad has no time-out, however long it plays
  ads->rv.ended();
  ads->rv.rewarded({"revive", "life", 1});
  ads->rv.closed();
  ASSERT_TRUE(RunUntil([&] { return lost->IsPlaying(); }, 10));
  EXPECT_EQ(lost->Score(), 7);
  EXPECT_TRUE(RunUntil([&] { return Revive() == nullptr; }, 30));
  Frames(60 * 6);
  ASSERT_NE(Gameplay::Instance(), nullptr);
  EXPECT_EQ(Gameplay::Instance()->InstanceId(), lostId) << "no restart follows";
}

// Every outcome but a watched video: the countdown resumes from where it stood
// and, run out, starts the level again.
TEST_F(ReviveTest, EveryOtherOutcomeResumesTheCountdown) {
  struct Case {
    const char* what;
    std::function<void(ScriptedAds&)> answer;
  };
  const Case cases[] = {
      {"closed early", [](ScriptedAds& a) { a.rv.opened(), a.rv.closed(); }},
      {"failed to show",
       [](ScriptedAds& a) {
         a.rv.showFailed({3, "no fill"});
       }},
      {"not ready", [](ScriptedAds&) {}},
      {"never answers", [](ScriptedAds&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!Revive()) SetUp();
    ads->rewardedAvailable = std::string(c.what) != "not ready";
    Frames(30);
    float before = Fill();
    Screen().Revive();
    Frames(2);
    c.answer(*ads);
    // An SDK that never answers is given up after its time-out.
    ASSERT_TRUE(RunUntil([&] { return Screen().Counting(); }, std::string(c.what) == "never answers" ? 60 * 9 : 10));
    EXPECT_NEAR(Fill(), before, 0.05f) << "the time left is kept";
    EXPECT_TRUE(RunUntil([&] { return Restarted(); }, 60 * 7));
  }
}

TEST_F(ReviveTest, ASecondPressWhileAVideoIsAskedForDoesNothing) {
  Screen().Revive();
  Frames(1);
  Screen().Revive();
  Frames(30);
  EXPECT_EQ(Shows(), 1);
  EXPECT_FALSE(Screen().Counting()) << "still waiting for the first video";
  // No other video can be asked for meanwhile, but REVIVE is not unavailable: its own video is coming.
  ASSERT_FALSE(Ads::Instance()->CanShowRewardedVideo());
  EXPECT_FLOAT_EQ(Screen().reviveLook->alpha(), 1.f);
}

TEST_F(ReviveTest, TheCountdownRunsOutIntoARestart) {
  EXPECT_EQ(Screen().txtTime->text(), "4");
  EXPECT_TRUE(RunUntil([&] { return Revive() && Revive()->txtTime->text() == "0"; }, 60 * 5));
  EXPECT_TRUE(RunUntil([&] { return Restarted(); }, 60 * 3));
  EXPECT_EQ(Gameplay::Instance()->Score(), 0) << "a lost run starts again from nothing";
}

// A failed video followed at once by "no thanks": the cover that hid for the
// failure must come back for the restart (it used to swallow the restart).
TEST_F(ReviveTest, AFailureThenDecliningRestartsTheLevel) {
  Screen().Revive();
  Frames(2);
  ads->rv.showFailed({3, "no fill"});
  Frames(3);
  Screen().Close();
  EXPECT_TRUE(RunUntil([&] { return Restarted(); }, 60 * 3));
}

// The back key while a video is asked for waits for the video's answer: a
// watched one revives, any other restarts the level.
TEST_F(ReviveTest, BackWhileAVideoIsAskedForWaitsForItsAnswer) {
  struct Case {
    const char* what;
    bool watched;
  };
  for (const Case c : {Case{"watched", true}, Case{"closed early", false}}) {
    SCOPED_TRACE(c.what);
    if (!Revive()) SetUp();
    ASSERT_NE(Revive(), nullptr);
    Screen().Revive();
    Frames(2);
    Back();
    Frames(60);
    ASSERT_NE(Revive(), nullptr) << "the screen waits for the answer";
    EXPECT_FALSE(Restarted());
    ads->rv.opened();
    if (c.watched) {
      ads->rv.ended();
      ads->rv.rewarded({"revive", "life", 1});
    }
    ads->rv.closed();
    if (c.watched) {
      ASSERT_TRUE(RunUntil([&] { return lost->IsPlaying(); }, 30)) << "the run goes on";
      EXPECT_TRUE(RunUntil([&] { return Revive() == nullptr; }, 30));
      Frames(60 * 6);
      EXPECT_EQ(Gameplay::Instance()->InstanceId(), lostId) << "no restart follows";
    } else {
      EXPECT_TRUE(RunUntil([&] { return Restarted(); }, 60)) << "the back key's restart comes after the answer";
    }
  }
}

}  // namespace
}  // namespace ringfall::testing
