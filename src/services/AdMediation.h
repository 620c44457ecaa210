#pragma once
// What the game asks of an ad-mediation SDK: rewarded videos and interstitials
// with their events, initialisation with an application key, the advertising
// identifier and user id, the pause notification. The local ad network in this
// folder stands behind it; a phone SDK's binding can take its place. All calls
// come from the main thread, and every event is delivered on the main thread
// between frames, never from inside one of these calls.
#include <functional>
#include <string>

namespace ringfall::services {

struct AdError {
  int code = 0;
  std::string description;
};

// The placement an event is about, with the reward it grants.
struct AdPlacement {
  std::string placementName;
  std::string rewardName;
  int rewardAmount = 0;
};

struct RewardedVideoEvents {
  std::function<void(const AdError&)> showFailed;
  std::function<void()> opened;
  std::function<void()> closed;
  std::function<void()> started;
  std::function<void()> ended;
  std::function<void(const AdPlacement&)> rewarded;
  std::function<void(const AdPlacement&)> clicked;
  std::function<void(bool)> availabilityChanged;
};

struct InterstitialEvents {
  std::function<void()> ready;
  std::function<void(const AdError&)> loadFailed;
  std::function<void()> opened;
  std::function<void()> closed;
  std::function<void()> showSucceeded;
  std::function<void(const AdError&)> showFailed;
  std::function<void()> clicked;
};

class AdMediation {
 public:
  virtual ~AdMediation() = default;

  // Replaces the handlers of every event; empty handlers are skipped.
  virtual void Subscribe(RewardedVideoEvents rewarded, InterstitialEvents interstitial) = 0;
  // The device's advertising identifier, stable across runs.
  virtual std::string AdvertiserId() = 0;
  virtual void SetUserId(const std::string& id) = 0;
  virtual void Init(const std::string& appKey) = 0;
  // Writes what the integration is missing, if anything, to the log.
  virtual void ValidateIntegration() = 0;

  virtual bool IsRewardedVideoAvailable() = 0;
  // Shows the available rewarded video for `placement`; the outcome arrives as events.
  virtual void ShowRewardedVideo(const std::string& placement) = 0;

  virtual void LoadInterstitial() = 0;
  virtual bool IsInterstitialReady() = 0;
  virtual void ShowInterstitial() = 0;

  virtual void OnApplicationPause(bool paused) = 0;
};

}  // namespace ringfall::services
