/*
 * Drives the local ad network through a soak and keeps the tallies that Invariants compares. Begin
 * comes first, since Configure passes on the path it sets. Each launch is then bracketed by
 * OnLaunch, which takes the network, and Finish, which banks its counts. Both observers hold this
 * object, so End must clear them before it is destroyed.
 */
#include "studio/monkey/AdSwitcher.h"

#include "platform/io/Files.h"
#include "services/Ads.h"
#include "services/Analytics.h"
#include "services/LocalAdNetwork.h"
#include "services/ServiceHost.h"

namespace ringfall::studio::detail {

using namespace platform;

namespace {

std::string AnswerName(RewardedVideoState s) {
  switch (s) {
    case RewardedVideoState::Watched:
      return "answered watched";
    case RewardedVideoState::Closed:
      return "answered closed";
    case RewardedVideoState::NotReady:
      return "answered not available";
    case RewardedVideoState::Failed:
      return "answered failed";
  }
  return "answered ?";
}

}  // namespace

void AdSwitcher::Begin(const std::filesystem::path& folder) {
  if (!soak_.options.ads) {
    // Mixed ads: the interstitial may stand in for a missing video.
    remote_ = folder / "monkey-remote.json";
    Files::WriteText(remote_, R"({"interstitial_as_rewarded_video": true})");
  }
  Ads::AnswerObserver = [this](RewardedVideoState s) {
    soak_.Count(AnswerName(s));
    watchedAnswers_ += s == RewardedVideoState::Watched;
  };
  Analytics::EventObserver = [this](const std::string& name) {
    watchedEvents_ += name == "ad_rw_watched" || name == "fs_as_rw_watched";
  };
}

void AdSwitcher::End() {
  Ads::AnswerObserver = nullptr;
  Analytics::EventObserver = nullptr;
}

void AdSwitcher::Configure(services::ServiceOptions& so) const {
  so.remoteConfig = remote_.string();
  so.ads = soak_.options.ads.value_or(services::AdsBehaviour::Ok);
}

void AdSwitcher::OnLaunch() {
  // The pointer is null if the service is not a LocalAdNetwork; switching and Finish then do
  // nothing.
  soak_.network = dynamic_cast<services::LocalAdNetwork*>(&services::ServiceHost::Of(*soak_.engine).ads());
  lateSeen_ = 0;
}

void AdSwitcher::Finish() {
  services::LocalAdNetwork* network = soak_.network;
  if (!network) return;
  const services::LocalAdCounts& c = network->counts();
  MonkeyReport& report = soak_.report;
  report.adOutcomes["ad played to its end"] += c.rewardedPlayed;
  report.adOutcomes["ad closed early"] += c.rewardedClosedEarly;
  report.adOutcomes["substitute interstitial closed"] += c.interstitialsClosed;
  report.adOutcomes["show failed in the network"] += c.showsFailed;
  // Banked here while the network still exists. Clearing the pointer below keeps Earned from
  // adding the same counts twice.
  earnedBefore_ += c.rewardedPlayed + c.interstitialsClosed;
  soak_.network = nullptr;
}

// Adds the running launch's live counts to the banked ones, so the total is right in the middle of
// a launch too.
int AdSwitcher::Earned() const {
  const services::LocalAdCounts* c = soak_.network ? &soak_.network->counts() : nullptr;
  return earnedBefore_ + (c ? c->rewardedPlayed + c->interstitialsClosed : 0);
}

void AdSwitcher::SwitchWhenDue() {
  services::LocalAdNetwork* network = soak_.network;
  // A behaviour fixed in the options is never switched.
  if (soak_.frame < nextChange_ || soak_.options.ads || !network) return;
  nextChange_ = soak_.frame + soak_.Int(3, 15) * kFps;
  // 0 to 4 choose Ok, 5 and 6 FailShow, 7 FailLoad and the rest None.
  const int b = soak_.Int(0, 9);
  network->SetBehaviour(b < 5   ? services::AdsBehaviour::Ok
                        : b < 7 ? services::AdsBehaviour::FailShow
                        : b < 8 ? services::AdsBehaviour::FailLoad
                                : services::AdsBehaviour::None);
  const int d = soak_.Int(0, 9);
  // Mostly at once, sometimes slow, now and then past the game's time-out.
  network->SetOpenDelay(d < 6   ? 0.f
                        : d < 8 ? soak_.Float(0.2f, 3.f)
                                : Ads::kRewardedOpenTimeout + soak_.Float(0.2f, 4.f));
}

void AdSwitcher::Observe() {
  if (Ads* ads = soak_.Find<Ads>(); ads && ads->LateShowsOpened() > lateSeen_) {
    // Only the growth since the last look is added: a count of 3 with lateSeen_ at 1 adds 2.
    soak_.report.adOutcomes["ad opened after the time-out"] += ads->LateShowsOpened() - lateSeen_;
    lateSeen_ = ads->LateShowsOpened();
  }
}

}  // namespace ringfall::studio::detail
