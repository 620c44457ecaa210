#pragma once
// An ad-mediation SDK a test scripts event by event: it records every call the
// game makes and answers availability as the test sets it; the test fires the
// SDK's events (between frames) through rewarded() and interstitial().
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "services/AdMediation.h"
#include "services/ServiceHost.h"

namespace ringfall::testing {

class ScriptedAds final : public services::AdMediation {
 public:
  // Installs a scripted SDK as `engine`'s and returns it (owned by the engine's services).
  static ScriptedAds& Install(platform::Engine& engine) {
    auto made = std::make_unique<ScriptedAds>();
    ScriptedAds& kept = *made;
    services::ServiceHost::Of(engine).SetAdMediation(std::move(made));
    return kept;
  }

  void Subscribe(services::RewardedVideoEvents r, services::InterstitialEvents i) override {
    rv = std::move(r);
    fs = std::move(i);
  }
  std::string AdvertiserId() override { return "advertiser-1"; }
  void SetUserId(const std::string& id) override { calls.push_back("SetUserId " + id); }
  void Init(const std::string& appKey) override { calls.push_back("Init " + appKey); }
  void ValidateIntegration() override { calls.push_back("ValidateIntegration"); }
  bool IsRewardedVideoAvailable() override { return rewardedAvailable; }
  void ShowRewardedVideo(const std::string& placement) override { calls.push_back("ShowRewardedVideo " + placement); }
  void LoadInterstitial() override { calls.push_back("LoadInterstitial"); }
  bool IsInterstitialReady() override { return interstitialReady; }
  void ShowInterstitial() override { calls.push_back("ShowInterstitial"); }
  void OnApplicationPause(bool paused) override { calls.push_back(paused ? "Pause" : "Resume"); }

  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }

  bool rewardedAvailable = true;
  bool interstitialReady = false;
  std::vector<std::string> calls;
  services::RewardedVideoEvents rv;
  services::InterstitialEvents fs;
};

}  // namespace ringfall::testing
