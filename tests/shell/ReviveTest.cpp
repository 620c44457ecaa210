// The revive screen against every answer an ad can give, with the ad SDK
// scripted event by event, in the booted game after a lost run.
#include <gtest/gtest.h>

#include "content/GameplayScene.h"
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
#include "support/EngineFixture.h"

namespace ringfall::testing {
namespace {

using namespace platform;

// An ad SDK whose every event the test sends.
class ScriptedAds : public services::AdMediation {
 public:
  services::RewardedVideoEvents rv;
  services::InterstitialEvents is;
  bool available = true;
  int shows = 0;
  void Subscribe(services::RewardedVideoEvents r, services::InterstitialEvents i) override {
    rv = std::move(r);
    is = std::move(i);
  }
  std::string AdvertiserId() override { return "test-advertiser"; }
  void SetUserId(const std::string&) override {}
  void Init(const std::string&) override {}
  void ValidateIntegration() override {}
  bool IsRewardedVideoAvailable() override { return available; }
  void ShowRewardedVideo(const std::string&) override { ++shows; }
  void LoadInterstitial() override {
    if (is.loadFailed) is.loadFailed({1, "no fill"});
  }
  bool IsInterstitialReady() override { return false; }
  void ShowInterstitial() override {}
  void OnApplicationPause(bool) override {}
};

class ReviveTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    services::ServiceOptions o;
    o.remoteConfig.clear();
    o.analyticsUrl.clear();
    services::Configure(*engine, o);
    auto sdk = std::make_unique<ScriptedAds>();
    ads = sdk.get();
    services::ServiceHost::Of(*engine).SetAdMediation(std::move(sdk));
    content::RegisterGameContent(*engine);
    content::LoadBootScene(*engine);
    for (int i = 0; i < 300 && !(Gameplay::Instance() && Screens().GetLoadedScene(SceneID::Home)); ++i) Frames(1);
    ASSERT_NE(Gameplay::Instance(), nullptr);
    Frames(30);
    // Lose the run on an obstacle ring.
    Level* level = Gameplay::Instance()->GetLevel();
    for (auto& f : level->Layers[static_cast<size_t>(level->TopVisible)]->Fragments())
      f->SetType(FragmentType::Obstacle);
    Gameplay::Instance()->SetScore(7);
    engine->input().FingerDown(0, {540, 900});
    for (int i = 0; i < 300 && !Gameplay::Instance()->IsLost(); ++i) Frames(1);
    ASSERT_TRUE(Gameplay::Instance()->IsLost());
    engine->input().FingerUp(0, {540, 900});
    lost = Gameplay::Instance();
    lostId = lost ? lost->InstanceId() : 0;
    for (int i = 0; i < 60 && !Revive(); ++i) Frames(1);
    ASSERT_NE(Revive(), nullptr);
    Frames(5);
  }
  SceneManager& Screens() { return *SceneManager::Instance(); }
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
  bool RunUntil(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  float Fill() { return Revive()->fillImage->fillAmount(); }

  ScriptedAds* ads = nullptr;
  Gameplay* lost = nullptr;
  uint64_t lostId = 0;
};

TEST_F(ReviveTest, AWatchedVideoGoesOnWithTheSameScore) {
  Revive()->Revive();
  Frames(2);
  ASSERT_EQ(ads->shows, 1);
  EXPECT_FALSE(Revive()->Counting()) << "the countdown waits for the video";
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
    ads->available = std::string(c.what) != "not ready";
    Frames(30);
    float before = Fill();
    Revive()->Revive();
    Frames(2);
    c.answer(*ads);
    // An SDK that never answers is given up after its time-out.
    ASSERT_TRUE(RunUntil([&] { return Revive()->Counting(); }, std::string(c.what) == "never answers" ? 60 * 9 : 10));
    EXPECT_NEAR(Fill(), before, 0.05f) << "the time left is kept";
    EXPECT_TRUE(RunUntil([&] { return Restarted(); }, 60 * 7));
  }
}

TEST_F(ReviveTest, ASecondPressWhileAVideoIsAskedForDoesNothing) {
  Revive()->Revive();
  Frames(1);
  Revive()->Revive();
  Frames(30);
  EXPECT_EQ(ads->shows, 1);
  EXPECT_FALSE(Revive()->Counting()) << "still waiting for the first video";
}

TEST_F(ReviveTest, TheCountdownRunsOutIntoARestart) {
  EXPECT_EQ(Revive()->txtTime->text(), "4");
  EXPECT_TRUE(RunUntil([&] { return Revive() && Revive()->txtTime->text() == "0"; }, 60 * 5));
  EXPECT_TRUE(RunUntil([&] { return Restarted(); }, 60 * 3));
  EXPECT_EQ(Gameplay::Instance()->Score(), 0) << "a lost run starts again from nothing";
}

// A failed video followed at once by "no thanks": the cover that hid for the
// failure must come back for the restart (it used to swallow the restart).
TEST_F(ReviveTest, AFailureThenDecliningRestartsTheLevel) {
  Revive()->Revive();
  Frames(2);
  ads->rv.showFailed({3, "no fill"});
  Frames(3);
  Revive()->Close();
  EXPECT_TRUE(RunUntil([&] { return Restarted(); }, 60 * 3));
}

}  // namespace
}  // namespace ringfall::testing
