// The local ad network on screen, in the booted game: a rewarded video played
// to its end grants its reward, its close button and the back key close it
// early, nothing under it gets a touch or the back key, it stands still while
// the app is paused, and each --ads behaviour gives its outcome.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/AdCreatives.h"
#include "platform/device/Device.h"
#include "platform/io/Files.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "services/Ads.h"
#include "services/LocalAdNetwork.h"
#include "services/Toast.h"
#include "support/BootedGame.h"

namespace ringfall::testing {
namespace {

using services::AdsBehaviour;
using services::LocalAdNetwork;

// Boots the whole game with a chosen ad behaviour and gathers what the rewarded-video callback
// reports. The tests compare the whole list with one expected outcome, so an outcome reported
// twice, or a second one of another kind, fails as well.
class LocalAdNetworkTest : public BootedGameTest {
 protected:
  // A test may call this more than once: each call boots again and takes the network from the
  // engine just booted.
  void Start(AdsBehaviour behaviour = AdsBehaviour::Ok) {
    services::ServiceOptions o = QuietOptions();
    o.ads = behaviour;
    Boot(o);
    // The cast gives null if the host runs a network of another kind, and the tests need the local
    // one for its overlay and counters.
    network = dynamic_cast<LocalAdNetwork*>(&services::ServiceHost::Of(*engine).ads());
    ASSERT_NE(network, nullptr);
    Seconds(1.f);  // the first video has loaded
  }
  void Show() {
    Ads::Instance()->ShowRewardedVideo("revive", [this](RewardedVideoState s) { outcomes.push_back(s); });
  }
  // Null while no ad is on screen. Ask again after frames have run rather than keep the pointer,
  // as the overlay goes when its ad closes.
  services::AdOverlay* Overlay() { return network->Shown(); }

  LocalAdNetwork* network = nullptr;
  std::vector<RewardedVideoState> outcomes;
};

TEST_F(LocalAdNetworkTest, AVideoWatchedToItsEndGrantsTheRewardWhileTheGameBelowGetsNothing) {
  Start();
  ASSERT_TRUE(Ads::Instance()->RewardedVideoReady());
  Show();
  Frames(1);
  services::AdOverlay* ad = Overlay();
  ASSERT_NE(ad, nullptr);
  EXPECT_FALSE(Screens().loadingShield->Showing()) << "the shield goes once the ad is open";
  // It is the topmost layer: above the splash, the shields and the toast.
  auto roots = platform::Canvas::RootCanvases();
  ASSERT_FALSE(roots.empty());
  // The root canvases come in drawing order, so the last one lies on top.
  EXPECT_EQ(roots.back()->gameObject(), ad->gameObject());

  // Touches and the back key stay with the ad: home stays up, no exit popup.
  UIHome* home = Home();
  Tap({540, 1000});
  Back();
  Settle();
  EXPECT_EQ(Home(), home);
  EXPECT_EQ(TopPopup(), nullptr);
  EXPECT_EQ(Overlay(), ad) << "too early to close";

  Seconds(4.5f);
  // No outcome yet at this point, and one 0.6 seconds later: the end of the video must fall in
  // between.
  EXPECT_TRUE(outcomes.empty());
  EXPECT_GT(ad->Elapsed(), 4.4f);
  Seconds(0.6f);
  EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{RewardedVideoState::Watched});
  Frames(1);
  EXPECT_EQ(Overlay(), nullptr);
  // The back key is the game's again.
  Back();
  Settle();
  ASSERT_NE(TopPopup(), nullptr);
  EXPECT_EQ(TopPopup()->id, SceneID::Exit);

  // The next video loads and can be shown again.
  Seconds(1.f);
  EXPECT_TRUE(Ads::Instance()->RewardedVideoReady());
  // Loading the next video does not count as a show.
  EXPECT_EQ(network->AdsShown(), 1);
}

TEST_F(LocalAdNetworkTest, TheCloseButtonAndTheBackKeyCloseItEarlyWithoutTheReward) {
  Start();
  // Both ways run in one booted game, so the second pass also shows that an ad closed early is
  // followed by one that loads and opens.
  for (bool byBackKey : {false, true}) {
    SCOPED_TRACE(byBackKey ? "back key" : "close button");
    outcomes.clear();
    Show();
    Frames(1);
    ASSERT_NE(Overlay(), nullptr);
    platform::Button* close = Overlay()->closeButton.Get();
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->gameObject()->activeInHierarchy()) << "no close button at first";
    // One frame after opening the button is still hidden; two seconds later it must be there. The
    // back key has to wait in the same way: the test above presses it at once and the ad stays.
    Seconds(2.f);
    ASSERT_TRUE(close->gameObject()->activeInHierarchy());
    if (byBackKey) {
      Back();
    } else {
      TapOn(close);
    }
    Frames(1);
    EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{RewardedVideoState::Closed});
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(TopPopup(), nullptr) << "the back key that closed the ad went no further";
    Seconds(1.f);  // the next video loads
  }
}

TEST_F(LocalAdNetworkTest, TheAdStandsStillWhileTheAppIsPaused) {
  Start();
  Show();
  Seconds(1.f);
  ASSERT_NE(Overlay(), nullptr);
  float played = Overlay()->Elapsed();
  engine->SetPaused(true);
  EXPECT_TRUE(network->Paused());
  // Frames still run during the pause. Ten seconds would take the video well past its end if its
  // clock followed them.
  Seconds(10.f);
  EXPECT_FLOAT_EQ(Overlay()->Elapsed(), played);
  EXPECT_TRUE(outcomes.empty());
  engine->SetPaused(false);
  // The second played before the pause and these 4.5 add up to about 5.5, enough to reach the end.
  // The 4.5 alone would not be, so this also shows that the pause did not send the video back to
  // its start.
  Seconds(4.5f);
  EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{RewardedVideoState::Watched});
}

TEST_F(LocalAdNetworkTest, EachBehaviourGivesItsOutcome) {
  struct Case {
    AdsBehaviour behaviour;
    RewardedVideoState outcome;
  };
  // With None and FailLoad there is no video to show, so the request ends as NotReady. FailShow
  // gets as far as showing and ends as Failed.
  for (const Case& c : {Case{AdsBehaviour::None, RewardedVideoState::NotReady},
                        Case{AdsBehaviour::FailLoad, RewardedVideoState::NotReady},
                        Case{AdsBehaviour::FailShow, RewardedVideoState::Failed}}) {
    SCOPED_TRACE(services::AdsBehaviourName(c.behaviour));
    outcomes.clear();
    Start(c.behaviour);
    Show();
    Seconds(1.f);
    EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{c.outcome});
    EXPECT_EQ(Overlay(), nullptr);
    // In each case the player gets the screen back, with a toast on it.
    EXPECT_FALSE(Screens().loadingShield->Showing());
    ASSERT_NE(services::Toast::Current(), nullptr);
    EXPECT_TRUE(services::Toast::Current()->Showing());
  }
}

TEST_F(LocalAdNetworkTest, TheInterstitialStandsInWhenTheRemoteFlagIsOn) {
  services::ServiceOptions o = QuietOptions();
  // FailLoad stops rewarded videos only: the interstitial still loads, which leaves it as the one
  // ad that can answer the request.
  o.ads = AdsBehaviour::FailLoad;
  o.remoteConfig = (dir.path() / "remote.json").string();
  // Written before the boot, since start-up reads the remote values.
  platform::Files::WriteText(o.remoteConfig, R"({"interstitial_as_rewarded_video": true})");
  Boot(o);
  network = dynamic_cast<LocalAdNetwork*>(&services::ServiceHost::Of(*engine).ads());
  Seconds(4.f);  // the background interstitial has loaded
  ASSERT_TRUE(network->IsInterstitialReady());
  Show();
  Frames(1);
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_EQ(Overlay()->format, services::AdFormat::Interstitial);
  // An interstitial's button comes later than one second and by 2.5 seconds at the latest.
  Seconds(1.f);
  EXPECT_FALSE(Overlay()->closeButton->gameObject()->activeInHierarchy());
  Seconds(1.5f);
  TapOn(Overlay()->closeButton.Get());
  Frames(1);
  EXPECT_EQ(outcomes, std::vector<RewardedVideoState>{RewardedVideoState::Watched});
  Seconds(1.f);
  EXPECT_TRUE(network->IsInterstitialReady()) << "a fresh one loaded after the close";
}

TEST_F(LocalAdNetworkTest, TheAdvertisingIdentifierIsRandomAndKept) {
  Start();
  std::string id = network->UserId();
  // The text form of a UUID: 36 characters with the dashes, and the version digit at index 14 (8 +
  // 1 + 4 + 1 characters come before it). A 4 there marks a random one.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
  EXPECT_NE(id, platform::SystemInfo::deviceUniqueIdentifier());
  Start();
  EXPECT_EQ(network->UserId(), id) << "the same after a restart on the same data folder";
}

// The network alone, as an SDK: the events it delivers, in order, and only between frames.
using LocalAdNetworkEvents = EngineTest;

TEST_F(LocalAdNetworkEvents, EveryEventOfARewardedVideoAndAnInterstitialArrivesAtTheEndOfAFrame) {
  content::RegisterAdCreatives(engine->resources(), {});
  LocalAdNetwork network(*engine, services::LocalAdSettings{});
  std::vector<std::string> seen;
  // Makes a callback that appends a fixed name, for the events whose arguments do not matter here.
  auto note = [&seen](const char* e) { return [&seen, e] { seen.push_back(e); }; };
  services::RewardedVideoEvents rv;
  rv.showFailed = [&](const services::AdError& e) { seen.push_back("rv show failed " + std::to_string(e.code)); };
  rv.opened = note("rv opened");
  rv.closed = note("rv closed");
  rv.started = note("rv started");
  rv.ended = note("rv ended");
  rv.rewarded = [&](const services::AdPlacement& p) { seen.push_back("rv rewarded " + p.placementName); };
  rv.clicked = [&](const services::AdPlacement& p) { seen.push_back("rv clicked " + p.placementName); };
  rv.availabilityChanged = [&](bool a) { seen.push_back(a ? "rv available" : "rv unavailable"); };
  services::InterstitialEvents fs;
  fs.ready = note("fs ready");
  fs.loadFailed = [&](const services::AdError&) { seen.push_back("fs load failed"); };
  fs.opened = note("fs opened");
  fs.closed = note("fs closed");
  fs.showSucceeded = note("fs show succeeded");
  fs.showFailed = [&](const services::AdError& e) { seen.push_back("fs show failed " + std::to_string(e.code)); };
  fs.clicked = note("fs clicked");
  network.Subscribe(rv, fs);

  // Both calls are refused, but the refusals wait in a queue until the frame ends, in the order of
  // the calls.
  network.ShowRewardedVideo("revive");  // before Init
  network.LoadInterstitial();
  EXPECT_TRUE(seen.empty()) << "nothing is delivered inside a call";
  Frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"rv show failed 509", "fs load failed"}));
  seen.clear();

  network.Init("key");
  network.LoadInterstitial();
  // Init starts loading a rewarded video by itself, while an interstitial loads only when asked
  // for.
  Frames(40);
  EXPECT_EQ(seen, (std::vector<std::string>{"rv available", "fs ready"}));
  seen.clear();
  network.ShowRewardedVideo("revive");
  Frames(1);
  ASSERT_NE(network.Shown(), nullptr);
  network.Shown()->onClick();  // a touch on the card
  // Six seconds at 60 frames each: the rest of the video and the loading of the next one, hence
  // the second "rv available" at the end of the list.
  Frames(6 * 60);
  EXPECT_EQ(seen, (std::vector<std::string>{"rv unavailable", "rv opened", "rv started", "rv clicked revive",
                                            "rv ended", "rv rewarded revive", "rv closed", "rv available"}));
  seen.clear();
  network.ShowInterstitial();
  Frames(1);
  ASSERT_NE(network.Shown(), nullptr);
  // Refused with the same code as a show before Init, and the interstitial on screen is not
  // disturbed.
  network.ShowRewardedVideo("revive");  // one ad at a time
  network.Shown()->onClick();
  network.Shown()->onClose();  // too early: stays
  Frames(1);
  EXPECT_NE(network.Shown(), nullptr);
  // Longer than a whole rewarded video, which would have closed by itself.
  Frames(10 * 60);
  EXPECT_NE(network.Shown(), nullptr) << "an interstitial waits to be closed";
  network.Shown()->onBack();
  Frames(1);
  EXPECT_EQ(network.Shown(), nullptr);
  // A single "fs closed": the early onClose raised no event.
  EXPECT_EQ(seen, (std::vector<std::string>{"fs opened", "fs show succeeded", "rv show failed 509", "fs clicked",
                                            "fs closed"}));
}

}  // namespace
}  // namespace ringfall::testing
