#pragma once
// The game's one facade over the ad-mediation SDK: shows a rewarded video for a
// named place ("revive", "SkinShop", "coins_multiplier") and reports the outcome to a callback.
// When no rewarded video is available it can show a loaded interstitial in its
// place (Config::InterstitialAsRewadedVideo); it keeps one interstitial loaded
// in the background for that, with a bounded retry. Every step is reported to
// Analytics. Lives for the whole run; main thread only.
#include <functional>
#include <string>

#include "foundation/Singleton.h"
#include "services/RewardedVideoState.h"

namespace ringfall {

namespace services {
class AdMediation;
struct AdError;
struct AdPlacement;
}  // namespace services

// Outcome of the most recent interstitial load request.
enum class InterstitialState : int32_t { NotReady = 0, LoadFailed = 1, Available = 2 };

class Ads : public Singleton<Ads> {
  RF_COMPONENT(Ads)
 public:
  // The place of the level-complete screen's video that multiplies a win's coins.
  static inline const std::string PLACE_COINS_MULTIPLIER = "coins_multiplier";
  static inline const std::string REWARDED_VIDEO_FAIL_MESSAGE = "Video ads are not available. Please try again later";
  // Seconds a shown rewarded video may take to open before the request fails.
  static constexpr float kRewardedOpenTimeout = 8.f;

  // Subscribes to the SDK, sets its user id to the advertising identifier,
  // initialises it with `appKey` and schedules the first interstitial load.
  // Once per run; later calls are ignored.
  void Init(const std::string& appKey);

  // `callback` is called exactly once: at once when the request is refused
  // (NotReady, or Closed while another request is pending), else when the ad
  // ends. While the ad is requested the loading shield covers the screen.
  void ShowRewardedVideo(const std::string& place, std::function<void(RewardedVideoState)> callback);

  bool Initialized() const { return initialized; }
  // Initialized and the SDK has a rewarded video to show.
  bool RewardedVideoReady() const;
  // Initialized and no interstitial load request in flight.
  bool InterstitialValid() const { return initialized && !requestingInterstitial; }
  // A request made now would be served: a rewarded video, or the interstitial in its place.
  bool CanShowRewardedVideo() const;
  // True while a request waits for its outcome.
  bool RewardedVideoPending() const { return static_cast<bool>(rewardedVideoCallback); }
  InterstitialState GetInterstitialState() const { return interstitialState; }
  // Ads the SDK opened after their request had been given up (they granted nothing).
  int LateShowsOpened() const { return lateShowsOpened; }
  // For the studio's tools: told of every answer a caller is given.
  static inline std::function<void(RewardedVideoState)> AnswerObserver;

  // A short transient message over the game (about two seconds).
  void ShowMessage(const std::string& msg);
  void ShowRewardedVideoFailMessage() { ShowMessage(REWARDED_VIDEO_FAIL_MESSAGE); }

  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  services::AdMediation* Sdk() const;
  void Servable(bool& rewarded, bool& substitute) const;
  void Subscribe(services::AdMediation& sdk);
  void LoadInterstitialWithDelay(float waitTime);
  void LoadInterstitial();
  void RetryInterstitial();
  void OnRewardedVideoFailed();

  // SDK events.
  void RewardedVideoAdShowFailedEvent(const services::AdError& error);
  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAdStartedEvent();
  void RewardedVideoAdEndedEvent();
  void RewardedVideoAdRewardedEvent(const services::AdPlacement& placement);
  void RewardedVideoAdClickedEvent(const services::AdPlacement& placement);
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void InterstitialAdReadyEvent();
  void InterstitialAdLoadFailedEvent(const services::AdError& error);
  void InterstitialAdShowSucceededEvent();
  void InterstitialAdShowFailedEvent(const services::AdError& error);
  void InterstitialAdClickedEvent();
  void InterstitialAdOpenedEvent();
  void InterstitialAdClosedEvent();

  float interstitialLoadDelayTime = 3.0f;
  int maxInterstitialAttempts = 3;
  int nInterstitialAttempts = 0;
  bool requestingInterstitial = false;
  bool interstitialAsRewardedVideo = false;
  InterstitialState interstitialState = InterstitialState::NotReady;
  std::function<void(RewardedVideoState)> rewardedVideoCallback;
  RewardedVideoState rewardedVideoState = RewardedVideoState::Closed;
  std::string rewardedVideoTriggerPlace;
  bool initialized = false;
  // The pending request waits for the SDK's "opened" until this time (unscaled
  // seconds); negative when no time-out runs.
  float openDeadline = -1.f;
  bool appPaused = false;
  // A show given up at its time-out that the SDK may still open: its events
  // answer nobody and are not reported, and nothing else is shown meanwhile.
  // Forgotten when it closes or fails, or if it has not opened by `lateDeadline`.
  enum class LateShow { None, RewardedVideo, Interstitial };
  LateShow lateShow = LateShow::None;
  bool lateOpened = false;
  int lateShowsOpened = 0;
  float lateDeadline = -1.f;
  bool IsLate(LateShow kind) const { return lateShow == kind; }
  void LateShowOpened() {
    if (!lateOpened) ++lateShowsOpened;
    lateOpened = true;
  }
  void LateShowEnded() { lateShow = LateShow::None; }
};

}  // namespace ringfall
