// The level-complete screen's offer to multiply the win's coins by a rewarded
// video, against every answer an ad can give (the ad SDK scripted event by
// event), by touch and by the back key, and with the answer coming after the
// screen has gone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Gameplay.h"
#include "platform/ui/RectTransform.h"
#include "player/Profile.h"
#include "services/Ads.h"
#include "services/ServiceHost.h"
#include "shell/SceneManager.h"
#include "shell/screens/UIComplete.h"
#include "support/BootedGame.h"
#include "support/RecordingSink.h"
#include "support/ScriptedAds.h"

namespace ringfall::testing {
namespace {

using namespace platform;
using Offer = UIComplete::CoinsOffer;

class CoinsVideoTest : public BootedGameTest {
 protected:
  // The game booted with these remote values (none: the defaults).
  void BootWith(const std::string& remote = "") {
    ASSERT_NO_FATAL_FAILURE(Boot(WithRemote(remote), [this] {
      ads = &ScriptedAds::Install(*engine);
      services::ServiceHost::Of(*engine).SetPrimarySink(std::make_unique<RecordingSink>(events));
    }));
  }
  // Into play on a tower of glass, held down to the win, and on to the
  // level-complete screen with the win's coins landed in its wallet.
  void Win() {
    MakeTopRings(-1, FragmentType::Glass);
    Tap(540, 1100);
    Seconds(1.f);
    engine->input().FingerDown(0, {540, 820});
    ASSERT_TRUE(RunUntil([] { return Gameplay::Instance()->IsWon(); }, 60 * 10));
    engine->input().FingerUp(0, {540, 820});
    ASSERT_TRUE(RunUntil([this] { return Complete() != nullptr; }, 60 * 3));
    Seconds(1.5f);  // the "+10" has flown in
  }
  UIComplete* Complete() {
    auto* c = dynamic_cast<UIComplete*>(Screens().GetLoadedScene(SceneID::Complete));
    return c && c->gameObject()->activeInHierarchy() ? c : nullptr;
  }
  UIComplete& Screen() {
    UIComplete* c = Complete();
    if (!c) throw std::runtime_error("the level-complete screen is not shown");
    return *c;
  }
  Offer State() { return Screen().CoinsOfferState(); }
  bool ButtonShown() { return Screen().multiplyButton->gameObject()->activeInHierarchy(); }
  int Coins() { return Profile::Instance()->CoinAmount(); }
  int Shows() const { return ads->Count("ShowRewardedVideo " + Ads::PLACE_COINS_MULTIPLIER); }
  int Logged(const std::string& name) const {
    int n = 0;
    for (const auto& e : events) n += e == name;
    return n;
  }
  void Watch() {
    ads->rv.opened();
    ads->rv.ended();
    ads->rv.rewarded({Ads::PLACE_COINS_MULTIPLIER, "coins", 1});
    ads->rv.closed();
    Frames(2);
  }
  // True once the next level's home screen is up (the screen led on).
  bool LedOn() { return Complete() == nullptr && Home() != nullptr && Gameplay::Instance()->IsPlaying(); }

  ScriptedAds* ads = nullptr;
  std::vector<std::string> events;
};

TEST_F(CoinsVideoTest, AWatchedVideoTriplesTheWinsCoinsAndFliesThemInOncePerWin) {
  BootWith();
  Win();
  EXPECT_EQ(Coins(), 10);
  ASSERT_EQ(State(), Offer::Shown);
  EXPECT_TRUE(ButtonShown());
  EXPECT_EQ(Screen().multiplyText->text(), "\u00d73");
  auto* next = engine->Find("NextButton")->GetComponent<RectTransform>();
  EXPECT_EQ(next->anchoredPosition(), (Vector2{0, 300})) << "NEXT stays where it is";

  TapOn(Screen().multiplyButton.Get());
  TapOn(Screen().multiplyButton.Get());  // a second press while the first is asked for
  EXPECT_EQ(Shows(), 1);
  EXPECT_EQ(State(), Offer::Asked);
  Watch();
  EXPECT_EQ(Coins(), 30) << "10 won, 20 more for the video";
  EXPECT_EQ(State(), Offer::Taken);
  EXPECT_FALSE(ButtonShown());
  EXPECT_EQ(Screen().coinFlyText->text(), "+20");
  EXPECT_EQ(Screen().coinText->text(), "10") << "the wallet counts up when the coins land";
  Seconds(1.5f);
  EXPECT_EQ(Screen().coinText->text(), "30");
  Screen().MultiplyCoins();
  Frames(2);
  EXPECT_EQ(Shows(), 1) << "one offer per win";
  EXPECT_EQ(Coins(), 30);
  EXPECT_EQ(Logged("level_1_coins_multiplier"), 1);
  EXPECT_EQ(Logged("ad_rw_clicked"), 1);
  EXPECT_EQ(Logged("ad_rw_watched"), 1);

  // The next win makes an offer of its own.
  TapOn(next);
  ASSERT_TRUE(RunUntil([this] { return LedOn(); }, 60 * 3));
  Frames(30);
  Win();
  EXPECT_EQ(Coins(), 40);
  EXPECT_EQ(State(), Offer::Shown);
}

// Closed early, failed to show, not ready, never opened (given up at the
// time-out, then opened late and watched for nobody): the coins stay, the offer
// stays; a watched video after them all still pays once.
TEST_F(CoinsVideoTest, EveryOtherAnswerChangesNothing) {
  BootWith();
  Win();
  ASSERT_EQ(State(), Offer::Shown);
  struct Case {
    const char* what;
    std::function<void(ScriptedAds&)> answer;
    int frames;
  };
  const Case cases[] = {
      {"closed early", [](ScriptedAds& a) { a.rv.opened(), a.rv.closed(); }, 5},
      {"failed to show",
       [](ScriptedAds& a) {
         a.rv.showFailed({3, "no fill"});
       },
       5},
      {"not ready", [](ScriptedAds&) {}, 5},
      {"never answers", [](ScriptedAds&) {}, static_cast<int>(60 * (Ads::kRewardedOpenTimeout + 1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ads->rewardedAvailable = std::string(c.what) != "not ready";
    Screen().MultiplyCoins();
    Frames(2);
    c.answer(*ads);
    Frames(c.frames);
    EXPECT_EQ(Coins(), 10);
    EXPECT_EQ(State(), Offer::Shown);
    EXPECT_TRUE(ButtonShown());
  }
  // The video given up at its time-out opens after all and is watched: it counts for nobody.
  Watch();
  EXPECT_EQ(Coins(), 10);
  EXPECT_EQ(Logged("level_1_coins_multiplier"), 0);
  Seconds(Ads::kRewardedOpenTimeout);
  Screen().MultiplyCoins();
  Frames(2);
  Watch();
  EXPECT_EQ(Coins(), 30);
  EXPECT_EQ(State(), Offer::Taken);
}

// No offer without a video to be had (until one is), without the win's coins,
// or with the studio's multiplier at 0 or 1.
TEST_F(CoinsVideoTest, OfferedOnlyWithAVideoCoinsAndAMultiplier) {
  struct Case {
    const char* remote;
    bool video;
    Offer offer;
  } cases[] = {
      {"", false, Offer::Waiting},
      {R"({"coins_video_multiplier": 5})", true, Offer::Shown},
      {R"({"coins_video_multiplier": 0})", true, Offer::None},
      {R"({"coins_video_multiplier": 1})", true, Offer::None},
      {R"({"coins_per_win": 0})", true, Offer::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote);
    BootWith(c.remote);
    ads->rewardedAvailable = c.video;
    const int before = Coins();
    Win();
    Seconds(1.f);
    EXPECT_EQ(State(), c.offer);
    EXPECT_EQ(ButtonShown(), c.offer == Offer::Shown);
    if (c.offer == Offer::Shown) {
      Screen().MultiplyCoins();
      Frames(2);
      Watch();
      EXPECT_EQ(Coins() - before, 50) << "10 won, 4 x 10 more";
    }
    if (!c.video) {
      ads->rewardedAvailable = true;  // a video loads meanwhile: the offer comes
      Frames(2);
      EXPECT_EQ(State(), Offer::Shown);
      EXPECT_TRUE(ButtonShown());
    }
    EXPECT_EQ(Shows(), c.offer == Offer::Shown ? 1 : 0);
    Screen().Next();
    ASSERT_TRUE(RunUntil([this] { return LedOn(); }, 60 * 3));
  }
}

// NEXT or the back key while the video is asked for wait for its answer, then lead on.
TEST_F(CoinsVideoTest, NextAndBackWaitForTheVideosAnswer) {
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "closed early");
    BootWith();
    const int before = Coins();
    Win();
    TapOn(Screen().multiplyButton.Get());
    Back();
    Screen().Next();
    Frames(60);
    ASSERT_NE(Complete(), nullptr) << "the screen waits for the answer";
    if (watched) {
      Watch();
    } else {
      ads->rv.opened();
      ads->rv.closed();
    }
    EXPECT_TRUE(RunUntil([this] { return LedOn(); }, 60 * 3)) << "and then leads on";
    EXPECT_EQ(Coins() - before, watched ? 30 : 10);
  }
}

// The screen closed under a video asked for: the answer, when it comes, pays
// once if watched and touches nothing of the screen; the next win offers anew.
TEST_F(CoinsVideoTest, AnAnswerAfterTheScreenHasClosedPaysOnce) {
  BootWith();
  Win();
  Screen().MultiplyCoins();
  Frames(2);
  Screens().CloseScene(SceneID::Complete);
  ASSERT_TRUE(RunUntil([this] { return Complete() == nullptr; }, 60));
  Watch();
  Frames(60);
  EXPECT_EQ(Coins(), 30);
  EXPECT_EQ(Logged("level_1_coins_multiplier"), 1);
  Screens().ReloadScene(SceneID::Gameplay);
  ASSERT_TRUE(RunUntil([this] { return LedOn(); }, 60 * 3));
  Frames(30);
  Win();
  EXPECT_EQ(Coins(), 40);
  EXPECT_EQ(State(), Offer::Shown);
  Screen().MultiplyCoins();
  Frames(2);
  Watch();
  EXPECT_EQ(Coins(), 60);
  EXPECT_EQ(Logged("level_2_coins_multiplier"), 1);
}

}  // namespace
}  // namespace ringfall::testing
