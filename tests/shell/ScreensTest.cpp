// The shell's screens in the booted game: home's tap to play, its switches and
// back key, the exit popup, the rating popup and its store page.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "content/PicturesAhead.h"
#include "content/ShellScenes.h"
#include "core/Ball.h"
#include "core/Gameplay.h"
#include "foundation/EventManager.h"
#include "platform/device/Device.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Selectable.h"
#include "player/Preference.h"
#include "player/Profile.h"
#include "player/Statistics.h"
#include "services/ServiceHost.h"
#include "shell/SceneManager.h"
#include "shell/screens/GameplayScene.h"
#include "shell/screens/UIComplete.h"
#include "shell/screens/UIHome.h"
#include "shell/screens/UIRate.h"
#include "support/BootedGame.h"
#include "support/EngineFixture.h"

namespace ringfall::testing {
namespace {

using namespace platform;

class ScreensTest : public BootedGameTest {
 public:
  void Step() { Frames(1); }

 protected:
  UIRate* Rate() { return dynamic_cast<UIRate*>(Screens().GetLoadedScene(SceneID::Rate)); }
  std::vector<std::string> PrimaryEvents() {
    std::vector<std::string> names;
    std::ifstream in(services::ServiceHost::AnalyticsFolder(*engine) / "primary.jsonl");
    for (std::string line; std::getline(in, line);) {
      auto at = line.find("\"name\":\"");
      if (at != std::string::npos) names.push_back(line.substr(at + 8, line.find('"', at + 8) - at - 8));
    }
    return names;
  }
};

TEST_F(ScreensTest, ATouchOutsideTheButtonsClosesHomeAndGoesOnIntoPlay) {
  Boot();
  UIHome* home = Home();
  // On a switch: it switches, home stays.
  bool sfx = Preference::Instance()->SfxOn();
  TapOn(home->sfxToggle.Get());
  EXPECT_EQ(Preference::Instance()->SfxOn(), !sfx);
  EXPECT_TRUE(home->sfxToggle->off->activeSelf() == sfx);
  Settle();
  ASSERT_EQ(Home(), home);
  // A touch that began on a button and ends in the open does not close it either.
  Vector2 onSwitch = CentreOf(home->vibrateToggle.Get());
  engine->input().FingerDown(0, {onSwitch.x, 1920.f - onSwitch.y});
  Frames(1);
  engine->input().FingerUp(0, {540, 900});
  Frames(2);
  Settle();
  ASSERT_EQ(Home(), home);
  EXPECT_TRUE(Preference::Instance()->VibrationOn()) << "released off the switch: no click";
  // Outside the buttons: home closes and the same touch smashes.
  engine->input().FingerDown(0, {540, 900});
  Frames(1);
  EXPECT_EQ(Gameplay::Instance()->GetBall()->State(), BallState::Smashing);
  Settle();
  EXPECT_EQ(Home(), nullptr);
  engine->input().FingerUp(0, {540, 900});
  Frames(1);
  // The switch is kept for the next start.
  Boot();
  EXPECT_EQ(Preference::Instance()->SfxOn(), !sfx);
  EXPECT_TRUE(Home()->sfxToggle->off->activeSelf() == sfx);
}

// The level-complete screen's pictures are read in the frames after the home
// screen shows, before a first level can be won, not by the frame that opens it.
TEST_F(ScreensTest, TheLargerPicturesAreReadSoonAfterHomeShows) {
  Boot();
  auto* ahead = FindObjectOfType<content::PicturesAhead>(true);
  ASSERT_NE(ahead, nullptr);
  EXPECT_TRUE(ahead->Done());
  EXPECT_FALSE(ahead->enabled());
}

TEST_F(ScreensTest, BackOnHomeAsksToLeaveAndTheExitButtonQuits) {
  Boot();
  Back();
  Settle();
  ASSERT_NE(TopPopup(), nullptr);
  EXPECT_EQ(TopPopup()->id, SceneID::Exit);
  Back();  // the popup takes it, not home
  Settle();
  EXPECT_EQ(TopPopup(), nullptr);
  EXPECT_NE(Home(), nullptr);
  Back();
  Settle();
  ASSERT_NE(TopPopup(), nullptr);
  auto* exitButton = engine->Find("ExitButton");
  ASSERT_NE(exitButton, nullptr);
  LogCapture logs;
  TapOn(exitButton->transform());
  EXPECT_TRUE(engine->QuitRequested());
  // The rest of the quit's frame, and the game's end: the screens and services gone answer null quietly.
  Frames(2);
  engine.reset();
  EXPECT_EQ(logs.Count(LogLevel::Warning), 0) << (logs.Entries().empty() ? "" : logs.Entries()[0].message);
}

TEST_F(ScreensTest, TheRatingPopupOpensOnceAtTheThreshold) {
  Boot(9);
  Settle();
  EXPECT_EQ(TopPopup(), nullptr) << "level 9 is below the threshold of 10";
  Boot(10);
  Settle();
  ASSERT_NE(TopPopup(), nullptr);
  EXPECT_EQ(TopPopup()->id, SceneID::Rate);
  EXPECT_TRUE(Statistics::Instance()->RatingRequestShown());
  Boot(11);
  Settle();
  EXPECT_EQ(TopPopup(), nullptr) << "once per installation";
}

TEST_F(ScreensTest, RatingLogsTheStarsAndOnlyFourOrFiveOpenTheStore) {
  Boot();
  Screens().OpenPopup(SceneID::Rate);
  Settle();
  UIRate* rate = Rate();
  ASSERT_NE(rate, nullptr);
  EXPECT_FALSE(rate->rateButton->interactable()) << "no rating before a star is chosen";
  TapOn(rate->stars[4].Get());
  TapOn(rate->stars[1].Get());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rate->stars[i]->color(), i <= 1 ? rate->yellow : rate->gray) << i;
  TapOn(rate->rateButton.Get());
  Frames(2);
  auto events = PrimaryEvents();
  EXPECT_NE(std::find(events.begin(), events.end(), "rate_2"), events.end());
  EXPECT_TRUE(Device::OpenedURLs().empty()) << "two stars open nothing";
  Frames(70);
  Settle();
  EXPECT_EQ(TopPopup(), nullptr) << "closed a second after rating";

  Screens().OpenPopup(SceneID::Rate);
  Settle();
  EXPECT_FALSE(rate->thankButton->gameObject()->activeSelf()) << "its look is reset on every showing";
  TapOn(rate->stars[3].Get());
  TapOn(rate->rateButton.Get());
  Frames(2);
  events = PrimaryEvents();
  EXPECT_NE(std::find(events.begin(), events.end(), "rate_4"), events.end());
  ASSERT_EQ(Device::OpenedURLs().size(), 1u);
  EXPECT_EQ(Device::OpenedURLs()[0], std::string(build::kStoreUrl) + "/store/apps/details?id=" + build::kPackageId);
}

// The delayed close belongs to the rating popup: closed early, it must not close
// the popup that is on top a second later.
// Only the five stars count: an index outside 0 to 4 changes nothing.
TEST_F(ScreensTest, TheRatingPopupTakesOnlyTheFiveStars) {
  Boot();
  Screens().OpenPopup(SceneID::Rate);
  Settle();
  UIRate* rate = Rate();
  for (int index : {-1, 5}) {
    rate->ClickStar(index);
    EXPECT_FALSE(rate->rateButton->interactable()) << index;
    EXPECT_EQ(rate->stars[4]->color(), rate->gray) << index;
  }
  rate->ClickStar(4);
  EXPECT_TRUE(rate->rateButton->interactable());
  EXPECT_EQ(rate->stars[4]->color(), rate->yellow);
  rate->ClickStar(5);
  EXPECT_EQ(rate->Count(), 5) << "the last valid star stays chosen";
}

TEST_F(ScreensTest, TheRatingPopupsDelayedCloseLeavesOtherPopupsAlone) {
  Boot();
  Screens().OpenPopup(SceneID::Rate);
  Settle();
  TapOn(Rate()->stars[2].Get());
  TapOn(Rate()->rateButton.Get());
  Back();  // closes it at once
  Settle();
  Screens().OpenPopup(SceneID::Exit);
  Settle();
  Frames(90);
  Settle();
  ASSERT_NE(TopPopup(), nullptr);
  EXPECT_EQ(TopPopup()->id, SceneID::Exit);
}

}  // namespace
}  // namespace ringfall::testing

namespace ringfall::testing {
namespace {

UIComplete* OpenComplete(ScreensTest& t, SceneManager& screens) {
  screens.OpenScene(SceneID::Complete);
  for (int i = 0; i < 10; ++i) t.Step();
  return dynamic_cast<UIComplete*>(screens.GetLoadedScene(SceneID::Complete));
}

TEST_F(ScreensTest, LevelCompleteAnnouncesTheNextSkinOrPresentsTheNewOne) {
  Boot(5);  // as after completing level 4
  UIComplete* c = OpenComplete(*this, Screens());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->levelText->text(), "LEVEL 4");
  ASSERT_TRUE(c->nextBallSkin.has_value());
  EXPECT_EQ(c->nextBallSkin->levelToUnlock, 6);
  // Reached at level 6: won with level 5, the next one played.
  EXPECT_EQ(c->nextBallText->text(), "COMPLETE LEVEL 5 TO UNLOCK");
  EXPECT_TRUE(c->nextBall->gameObject()->activeSelf());
  EXPECT_FALSE(c->newBall->gameObject()->activeSelf());
  EXPECT_EQ(c->completeRT->anchoredPosition().y, -435.f);
  EXPECT_EQ(c->scoreRT->localScale().x, 0.f) << "the score stays hidden by default";

  // Completing level 2 reaches the skin of level 3, and level 4 unlocks none.
  Boot(3);
  c = OpenComplete(*this, Screens());
  ASSERT_FALSE(c->nextBallSkin.has_value());
  ASSERT_TRUE(c->newBallSkin.has_value());
  EXPECT_TRUE(c->newBall->gameObject()->activeSelf());
  std::string skin = c->newBallSkin->id;
  TapOn(engine->Find("UseNowButton")->transform());
  RunUntil([&] { return !Gameplay::Instance() || Screens().GetLoadedScene(SceneID::Home); }, 120);
  EXPECT_EQ(Profile::Instance()->BallSkinName(), skin) << "taken into use before the next level starts";
}

// Shown again and again with a new skin, the shine keeps its one slow turn.
TEST_F(ScreensTest, TheShineTurnsAtOneSpeedWhateverTheShowings) {
  Boot(3);
  UIComplete* c = nullptr;
  for (int i = 0; i < 3; ++i) {
    c = OpenComplete(*this, Screens());
    ASSERT_NE(c, nullptr);
    Screens().CloseScene(SceneID::Complete);
    Settle();
  }
  c = OpenComplete(*this, Screens());
  Transform* shine = c->shineRT->transform();
  float before = shine->localEulerAngles().z;
  Frames(60);  // one second: a quarter turn
  float turned = std::fmod(before - shine->localEulerAngles().z + 720.f, 360.f);
  EXPECT_NEAR(turned, 90.f, 3.f);
  EXPECT_EQ(Tween::KillAll(shine), 1) << "one turn runs, not one per showing";
}

TEST_F(ScreensTest, TheBadgeSlidesInOnceForASkinWithinThreeLevels) {
  Boot(1);
  auto* hud = dynamic_cast<GameplayScene*>(Screens().GetLoadedScene(SceneID::Gameplay));
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->avaibleItemRT->anchoredPosition(), GameplayScene::kBadgeHidden);
  EventManager::Instance()->Annouce(EventType::AvaibleItem);
  Frames(40);
  ASSERT_TRUE(hud->avaibleItem.has_value());
  EXPECT_EQ(hud->avaibleItem->levelToUnlock, 3);
  EXPECT_EQ(hud->avaibleItemText->text(), "2");
  EXPECT_NEAR(hud->avaibleItemRT->anchoredPosition().x, GameplayScene::kBadgeShownX, 0.5f);
  EXPECT_NE(hud->avaibleItemImage->sprite(), nullptr) << "the skin's picture";

  // Far from any level-unlocked skin the badge stays hidden.
  Boot(31);
  hud = dynamic_cast<GameplayScene*>(Screens().GetLoadedScene(SceneID::Gameplay));
  EventManager::Instance()->Annouce(EventType::AvaibleItem);
  Frames(40);
  EXPECT_FALSE(hud->avaibleItem.has_value());
  EXPECT_EQ(hud->avaibleItemRT->anchoredPosition(), GameplayScene::kBadgeHidden);
}

}  // namespace
}  // namespace ringfall::testing
