// The rewarded-video facade against a scripted SDK, in the booted game: event
// sequences -> the caller's outcome, the analytics events, the loading shield
// and the toast.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Config.h"
#include "platform/io/Files.h"
#include "platform/ui/Canvas.h"
#include "services/AdOverlay.h"
#include "services/Ads.h"
#include "services/Toast.h"
#include "shell/LoadingShield.h"
#include "support/BootedGame.h"
#include "support/ScriptedAds.h"

namespace ringfall::testing {
namespace {

using services::AdError;
using services::AdPlacement;

// Keeps the ad events the game reports, as "name" or "name(place=x)".
class AdEventsSink final : public services::AppEventsSink {
 public:
  // The sink appends to the caller's vector by reference, so a test can read and clear the events
  // without reaching the sink, which the service host owns.
  explicit AdEventsSink(std::vector<std::string>& out) : seen(out) {}
  void Initialize() override {}
  bool IsInitialized() const override { return true; }
  void LogAppEvent(const std::string& name, std::optional<float>,
                   const std::optional<std::map<std::string, std::string>>& p) override {
    // rfind with position 0 matches only at the start, so this is a prefix test. Other app events
    // are dropped, because the tests compare the whole list and an unrelated event would break the
    // match.
    if (name.rfind("ad_", 0) != 0 && name.rfind("fs_", 0) != 0) return;
    // Only the first parameter in key order is written: "ad_rw_shown" with place set to revive
    // becomes "ad_rw_shown(place=revive)". With no parameters, or an empty map, the bare name is
    // kept.
    seen.push_back(p && !p->empty() ? name + "(" + p->begin()->first + "=" + p->begin()->second + ")" : name);
  }

 private:
  std::vector<std::string>& seen;
};

// Plays both sides of the facade: a test makes requests through ads as the game would, then fires
// the callbacks on sdk as the ad network would. What comes back gathers in outcomes and events,
// which tests clear between steps.
class AdsTest : public BootedGameTest {
 protected:
  // Boots with the scripted SDK; `substitute` turns the remote interstitial flag on.
  void Start(bool substitute = false) {
    services::ServiceOptions o = QuietOptions();
    if (substitute) {
      o.remoteConfig = (dir.path() / "remote.json").string();
      // The file has to be written before Boot, which is handed its path in the options.
      platform::Files::WriteText(o.remoteConfig, R"({"interstitial_as_rewarded_video": true})");
    }
    // This hook runs before the game starts its ads, which is why the script's call list holds the
    // very first SetUserId and Init. A second Start in the same test points sdk and ads at the new
    // run, but leaves events and outcomes as they were.
    Boot(o, [this] {
      sdk = &ScriptedAds::Install(*engine);
      services::ServiceHost::Of(*engine).SetAppEventsSink(std::make_unique<AdEventsSink>(events));
    });
    ads = Ads::Instance();
  }
  // Appends instead of overwriting, so a request answered twice shows up as two entries.
  std::function<void(RewardedVideoState)> Outcome() {
    return [this](RewardedVideoState s) { outcomes.push_back(s); };
  }
  bool ShieldUp() { return Screens().loadingShield->Showing(); }
  bool ToastShows(const std::string& text) {
    services::Toast* t = services::Toast::Current();
    // A toast object can exist while hidden, so it must be present, showing and carry exactly this
    // text.
    return t && t->Showing() && t->Message() == text;
  }
  // Past the first background load's delay, with its request answered `ready` or not.
  void LoaderAnswers(bool ready) {
    // Just past the three-second delay. Call this once, soon after Start: the next check wants
    // exactly one load so far.
    Seconds(3.1f);
    ASSERT_EQ(sdk->Count("LoadInterstitial"), 1);
    if (ready) {
      // The flag is set before the event, so a handler that asks the SDK during ready() gets an
      // answer that agrees with it. With `ready` false the request is simply left in flight.
      sdk->interstitialReady = true;
      sdk->fs.ready();
    }
  }

  ScriptedAds* sdk = nullptr;
  Ads* ads = nullptr;
  std::vector<std::string> events;
  std::vector<RewardedVideoState> outcomes;
};

TEST_F(AdsTest, StartsFromTheConfigurationAndLoadsAnInterstitialThreeSecondsLater) {
  Start();
  ASSERT_TRUE(ads->Initialized());
  std::vector<std::string> start(sdk->calls.begin(), sdk->calls.end());
  // The whole list is compared, so both the order and the absence of any other call are checked.
  EXPECT_EQ(start, (std::vector<std::string>{"SetUserId advertiser-1", "Init " + Config::Instance()->AdAppKey(),
                                             "ValidateIntegration"}));
  Seconds(2.f);
  EXPECT_EQ(sdk->Count("LoadInterstitial"), 0);
  // The two waits bracket the delay: nothing at 2 seconds, one load by 3.2.
  Seconds(1.2f);
  EXPECT_EQ(sdk->Count("LoadInterstitial"), 1);
  ads->Init("again");
  EXPECT_EQ(sdk->Count("Init again"), 0) << "once per run";
  engine->SetPaused(true);
  engine->SetPaused(false);
  // Resume as the last call, with a single Pause recorded, shows that both were passed on in that
  // order.
  EXPECT_EQ(sdk->calls.back(), "Resume");
  EXPECT_EQ(sdk->Count("Pause"), 1);
}

// One rewarded request, then the SDK's events: what the caller gets and what is reported.
TEST_F(AdsTest, RewardedVideoOutcomes) {
  struct Case {
    const char* name;
    std::function<void(ScriptedAds&)> events;
    RewardedVideoState outcome;
    std::vector<std::string> reported;
    bool toast;
  };
  const std::vector<Case> cases = {
      {"watched to its end",
       [](ScriptedAds& s) {
         // The end and the reward both arrive here, yet ad_rw_watched is reported once and the
         // caller gets one answer.
         s.rv.opened();
         s.rv.started();
         s.rv.ended();
         s.rv.rewarded(AdPlacement{"revive", "Reward", 1});
         s.rv.closed();
       },
       RewardedVideoState::Watched,
       {"ad_rw_clicked(place=revive)", "ad_rw_shown(place=revive)", "ad_rw_watched(place=revive)"},
       false},
      {"rewarded without an end",
       [](ScriptedAds& s) {
         // Neither started nor ended is fired: the reward alone makes the close count as Watched.
         s.rv.opened();
         s.rv.rewarded(AdPlacement{"revive", "Reward", 1});
         s.rv.closed();
       },
       RewardedVideoState::Watched,
       {"ad_rw_clicked(place=revive)", "ad_rw_shown(place=revive)", "ad_rw_watched(place=revive)"},
       false},
      {"closed early",
       [](ScriptedAds& s) {
         s.rv.opened();
         s.rv.started();
         // A click on the ad adds nothing to the report. ad_rw_clicked stands for the player's
         // request, and is logged when ShowRewardedVideo is called.
         s.rv.clicked(AdPlacement{"revive", "Reward", 1});
         s.rv.closed();
         s.rv.rewarded(AdPlacement{"revive", "Reward", 1});  // too late: the caller has its answer
       },
       RewardedVideoState::Closed,
       {"ad_rw_clicked(place=revive)", "ad_rw_shown(place=revive)"},
       false},
      {"failed to show",
       [](ScriptedAds& s) {
         // The ad never opened, so no ad_rw_shown is expected, and the failure event carries no
         // place.
         s.rv.showFailed(AdError{520, "no video"});
       },
       RewardedVideoState::Failed,
       {"ad_rw_clicked(place=revive)", "ad_rw_show_failed"},
       true},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    outcomes.clear();
    // All cases share one boot and the script's call list keeps growing, so the count is compared
    // with its value before the request.
    int shows = sdk->Count("ShowRewardedVideo revive");
    ads->ShowRewardedVideo("revive", Outcome());
    EXPECT_EQ(sdk->Count("ShowRewardedVideo revive"), shows + 1);
    EXPECT_TRUE(ShieldUp());
    EXPECT_TRUE(outcomes.empty());
    c.events(*sdk);
    // Comparing the whole vector also catches a second answer, such as one caused by the late
    // reward in "closed early".
    EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{c.outcome});
    EXPECT_EQ(events, c.reported);
    EXPECT_FALSE(ShieldUp());
    EXPECT_FALSE(ads->RewardedVideoPending());
    EXPECT_EQ(ToastShows(Ads::REWARDED_VIDEO_FAIL_MESSAGE), c.toast);
    Seconds(3.f);  // the toast has gone
  }
}

TEST_F(AdsTest, NothingToShowIsRefusedAtOnceWithTheToast) {
  Start();
  sdk->rewardedAvailable = false;
  ads->ShowRewardedVideo("SkinShop", Outcome());
  // No frame runs between the request and this check, so the refusal must come from inside the
  // call itself.
  EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{RewardedVideoState::NotReady});
  EXPECT_EQ(events, (std::vector<std::string>{"ad_rw_clicked(place=SkinShop)", "ad_rw_not_available"}));
  EXPECT_EQ(sdk->Count("ShowRewardedVideo SkinShop"), 0);
  EXPECT_FALSE(ShieldUp());
  EXPECT_TRUE(ToastShows("Video ads are not available. Please try again later"));
  // The toast sits below an ad and above everything else, and goes after about two seconds.
  auto* toast = services::Toast::Current();
  EXPECT_LT(toast->gameObject()->GetComponent<platform::Canvas>()->sortingOrder(), services::AdOverlay::kSortingOrder);
  EXPECT_GT(toast->gameObject()->GetComponent<platform::Canvas>()->sortingOrder(), 0);
  // Two seconds in it still shows, and at 2.6 it is gone, which brackets its lifetime.
  Seconds(2.f);
  EXPECT_TRUE(toast->Showing());
  Seconds(0.6f);
  EXPECT_FALSE(toast->Showing());
}

TEST_F(AdsTest, ASecondRequestWhileOneIsPendingIsAnsweredClosedAndThePendingOneGoesOn) {
  Start();
  ads->ShowRewardedVideo("revive", Outcome());
  // A separate list keeps the two callers' answers apart.
  std::vector<RewardedVideoState> second;
  ads->ShowRewardedVideo("SkinShop", [&](RewardedVideoState s) { second.push_back(s); });
  EXPECT_EQ(second, std::vector<RewardedVideoState>{RewardedVideoState::Closed});
  EXPECT_TRUE(outcomes.empty());
  EXPECT_TRUE(ShieldUp()) << "the pending request keeps its shield";
  // The shield takes the touches meant for the screens below while it waits.
  UIHome* home = Home();
  Tap({540, 1000});
  Settle();
  // Home must still be the same object: had the tap reached it, the game could have left this
  // screen.
  EXPECT_EQ(Home(), home);
  EXPECT_EQ(sdk->Count("ShowRewardedVideo SkinShop"), 0);
  EXPECT_FALSE(services::Toast::Current() && services::Toast::Current()->Showing());
  sdk->rv.opened();
  // The counterpart of the reward without an end: here the end comes with no reward, and that too
  // counts as Watched.
  sdk->rv.ended();
  sdk->rv.closed();
  EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{RewardedVideoState::Watched});
  EXPECT_EQ(second.size(), 1u);
  // Later events carry the place of the latest call.
  EXPECT_EQ(events, (std::vector<std::string>{"ad_rw_clicked(place=revive)", "ad_rw_clicked(place=SkinShop)",
                                              "ad_rw_shown(place=SkinShop)", "ad_rw_watched(place=SkinShop)"}));
}

TEST_F(AdsTest, ACallbackMayAskAgainAtOnce) {
  Start();
  bool askedAgain = false;
  ads->ShowRewardedVideo("SkinShop", [&](RewardedVideoState s) {
    outcomes.push_back(s);
    // The flag lets the callback ask again once only, should it ever be called twice.
    if (!askedAgain) {
      askedAgain = true;
      // This runs inside the old request's close. It works only if the old request is dropped
      // before its callback is called: otherwise the new one would be answered Closed as a second
      // request, or wiped when the callback returns.
      ads->ShowRewardedVideo("SkinShop", Outcome());
    }
  });
  sdk->rv.opened();
  sdk->rv.closed();
  EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{RewardedVideoState::Closed});
  EXPECT_TRUE(ads->RewardedVideoPending()) << "the new request is not cleared by the old one's end";
  sdk->rv.opened();
  sdk->rv.ended();
  sdk->rv.closed();
  // The first ad had no end and the second had one, so each answer follows its own ad's events.
  EXPECT_EQ(outcomes, (std::vector<RewardedVideoState>{RewardedVideoState::Closed, RewardedVideoState::Watched}));
}

TEST_F(AdsTest, ARequestTheSdkNeverOpensFailsAfterItsTimeOut) {
  Start();
  ads->ShowRewardedVideo("revive", Outcome());
  // Time paused does not count.
  engine->SetPaused(true);
  // A whole time-out passes while paused; if it counted, the request would already have failed at
  // the next check.
  Seconds(Ads::kRewardedOpenTimeout);
  engine->SetPaused(false);
  EXPECT_TRUE(outcomes.empty());
  Seconds(Ads::kRewardedOpenTimeout - 0.1f);
  EXPECT_TRUE(outcomes.empty());
  EXPECT_TRUE(ShieldUp());
  // Unpaused waiting now adds up to the time-out plus 0.1 seconds, just over the limit.
  Seconds(0.2f);
  EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{RewardedVideoState::Failed});
  EXPECT_FALSE(ShieldUp());
  EXPECT_TRUE(ToastShows(Ads::REWARDED_VIDEO_FAIL_MESSAGE));
  EXPECT_EQ(events, (std::vector<std::string>{"ad_rw_clicked(place=revive)", "ad_rw_show_failed"}));

  // The SDK that said nothing for as long again has dropped the show: a new
  // request is served, and once the ad is open it may play as long as it takes.
  Seconds(Ads::kRewardedOpenTimeout + 0.1f);
  outcomes.clear();
  ads->ShowRewardedVideo("revive", Outcome());
  EXPECT_EQ(sdk->Count("ShowRewardedVideo revive"), 2);
  sdk->rv.opened();
  // Opening ends the time limit: twice its length goes by and the request is still waiting for the
  // ad to finish.
  Seconds(2.f * Ads::kRewardedOpenTimeout);
  EXPECT_TRUE(outcomes.empty());
  sdk->rv.ended();
  sdk->rv.closed();
  EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{RewardedVideoState::Watched});
}

// An ad that opens after its request timed out grants nothing and is not
// reported, and no request made meanwhile takes its answer.
TEST_F(AdsTest, AnAdThatOpensAfterItsTimeOutCountsForNothing) {
  struct Case {
    const char* what;
    bool substitute;
  };
  // The same story for both ways of serving a request. Each pass boots the game anew, so only the
  // two lists need clearing by hand.
  for (const Case c : {Case{"rewarded video", false}, Case{"substitute interstitial", true}}) {
    SCOPED_TRACE(c.what);
    Start(c.substitute);
    events.clear();
    outcomes.clear();
    if (c.substitute) {
      // With no rewarded video on offer, the request falls to the interstitial, which must have
      // finished loading first.
      sdk->rewardedAvailable = false;
      sdk->interstitialReady = true;
      LoaderAnswers(true);
    }
    ads->ShowRewardedVideo("revive", Outcome());
    Seconds(Ads::kRewardedOpenTimeout + 0.1f);
    ASSERT_EQ(outcomes, std::vector<RewardedVideoState>{RewardedVideoState::Failed});
    events.clear();
    outcomes.clear();

    // Meanwhile: the SDK is still busy with the late show, so nothing can be shown.
    ads->ShowRewardedVideo("SkinShop", Outcome());
    // NotReady, not Closed: Closed is the answer while another request is pending, and the
    // timed-out one no longer is. The refusal comes from the late show still being out.
    EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{RewardedVideoState::NotReady});
    EXPECT_FALSE(ShieldUp());
    outcomes.clear();

    // The late ad plays to its end.
    if (c.substitute) {
      sdk->fs.opened();
      sdk->fs.showSucceeded();
      Seconds(1.f);
      sdk->fs.closed();
    } else {
      sdk->rv.opened();
      sdk->rv.started();
      Seconds(1.f);
      sdk->rv.ended();
      sdk->rv.rewarded({"revive", "Reward", 1});
      sdk->rv.closed();
    }
    EXPECT_TRUE(outcomes.empty()) << "nobody is answered";
    // Both events belong to the refused SkinShop request; the late ad added neither a shown nor a
    // watched event.
    EXPECT_EQ(events, (std::vector<std::string>{"ad_rw_clicked(place=SkinShop)", "ad_rw_not_available"}));
    EXPECT_FALSE(ShieldUp());

    // Then the next request is served and answered by its own ad.
    events.clear();
    sdk->interstitialReady = true;
    // The late interstitial's close starts a fresh load, and the substitute is not offered until
    // that load is answered.
    if (c.substitute) sdk->fs.ready();
    ads->ShowRewardedVideo("SkinShop", Outcome());
    EXPECT_TRUE(ShieldUp());
    EXPECT_TRUE(outcomes.empty());
    if (c.substitute) {
      sdk->fs.opened();
      sdk->fs.closed();
    } else {
      sdk->rv.opened();
      sdk->rv.closed();
    }
    // The same two events give different answers. An interstitial has no reward to wait for, so
    // its close counts as Watched, while a rewarded video closed without an end or a reward is
    // Closed.
    EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{c.substitute ? RewardedVideoState::Watched
                                                                     : RewardedVideoState::Closed});
  }
}

TEST_F(AdsTest, TheSubstituteInterstitialClosedCountsAsWatched) {
  Start(true);
  // Makes sure the flag in the remote file got through; without it the substitute would never be
  // tried.
  ASSERT_TRUE(Config::Instance()->InterstitialAsRewadedVideo());
  sdk->rewardedAvailable = false;
  sdk->interstitialReady = true;
  // While the background load is in flight the substitute is not offered.
  Seconds(3.1f);
  ads->ShowRewardedVideo("revive", Outcome());
  // The SDK already claims an interstitial is ready, but during a load the facade waits for the
  // ready event.
  EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{RewardedVideoState::NotReady});
  sdk->fs.ready();
  EXPECT_EQ(ads->GetInterstitialState(), InterstitialState::Available);
  outcomes.clear();
  events.clear();
  ads->ShowRewardedVideo("revive", Outcome());
  EXPECT_EQ(sdk->Count("ShowInterstitial"), 1);
  EXPECT_TRUE(ShieldUp());
  sdk->fs.opened();
  sdk->fs.showSucceeded();
  EXPECT_TRUE(ShieldUp()) << "up until the close";
  sdk->fs.closed();
  EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{RewardedVideoState::Watched});
  EXPECT_FALSE(ShieldUp());
  // A substitute is reported under its own fs_as_rw names, so no ad_rw_shown or ad_rw_watched
  // appears.
  EXPECT_EQ(events, (std::vector<std::string>{"ad_rw_clicked(place=revive)", "fs_as_rw_shown(place=revive)",
                                              "fs_as_rw_watched(place=revive)"}));
  EXPECT_EQ(sdk->Count("LoadInterstitial"), 2) << "a fresh load after the close";

  // A substitute that fails to show: Failed, and no new load.
  sdk->fs.ready();
  outcomes.clear();
  events.clear();
  ads->ShowRewardedVideo("revive", Outcome());
  sdk->fs.showFailed(AdError{520, "broken"});
  EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{RewardedVideoState::Failed});
  // One failure gives two events: the interstitial's own, then the one for its use as a
  // substitute.
  EXPECT_EQ(events, (std::vector<std::string>{"ad_rw_clicked(place=revive)", "ad_fs_show_failed", "fs_as_rw_failed"}));
  EXPECT_EQ(sdk->Count("LoadInterstitial"), 2);
  EXPECT_FALSE(ShieldUp());
}

TEST_F(AdsTest, ThreeInterstitialLoadFailuresInARowAndTheLoaderGivesUp) {
  Start(true);
  sdk->rewardedAvailable = false;
  LoaderAnswers(false);
  // Each failure asks again at once, with no wait in between. The delayed first load makes the
  // count 1, the first failure makes it 2, the second makes it 3, and the third adds none.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    EXPECT_EQ(sdk->Count("LoadInterstitial"), attempt);
    sdk->fs.loadFailed(AdError{509, "no fill"});
  }
  Seconds(10.f);
  EXPECT_EQ(sdk->Count("LoadInterstitial"), 3) << "no fourth request";
  EXPECT_EQ(ads->GetInterstitialState(), InterstitialState::LoadFailed);
  // Giving up on loading does not make the interstitial invalid, which leaves room for the last
  // request below.
  EXPECT_TRUE(ads->InterstitialValid());
  ads->ShowRewardedVideo("revive", Outcome());
  EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{RewardedVideoState::NotReady});
  // Unless the SDK still has one ready.
  sdk->interstitialReady = true;
  // After giving up, the SDK's own word is enough, unlike during a load, when the same flag is
  // not.
  ads->ShowRewardedVideo("revive", Outcome());
  EXPECT_EQ(sdk->Count("ShowInterstitial"), 1);
}

// Without the start-up's Init (the configuration has not arrived), every request is refused.
using AdsBeforeInit = EngineTest;

TEST_F(AdsBeforeInit, EveryRequestIsRefusedWithTheToast) {
  // Only the bare engine runs here, not the booted game, so nothing calls Init on the facade.
  ScriptedAds& sdk = ScriptedAds::Install(*engine);
  std::vector<std::string> events;
  services::ServiceHost::Of(*engine).SetAppEventsSink(std::make_unique<AdEventsSink>(events));
  std::vector<RewardedVideoState> outcomes;
  Ads* ads = Ads::Instance();
  EXPECT_FALSE(ads->Initialized());
  EXPECT_FALSE(ads->RewardedVideoReady()) << "even though the SDK says it has one";
  ads->ShowRewardedVideo("revive", [&](RewardedVideoState s) { outcomes.push_back(s); });
  EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{RewardedVideoState::NotReady});
  // The request is still reported as clicked before it is refused, just as after Init.
  EXPECT_EQ(events, (std::vector<std::string>{"ad_rw_clicked(place=revive)", "ad_rw_not_available"}));
  // The refusal is decided without a single recorded call to the SDK.
  EXPECT_TRUE(sdk.calls.empty());
  ASSERT_NE(services::Toast::Current(), nullptr);
  EXPECT_EQ(services::Toast::Current()->Message(), Ads::REWARDED_VIDEO_FAIL_MESSAGE);
}

}  // namespace
}  // namespace ringfall::testing
