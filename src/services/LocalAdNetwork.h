#pragma once
// An ad network that really shows its ads, on this device: rewarded videos and
// interstitials drawn full screen over the game (AdOverlay), with the events an
// ad-mediation SDK delivers. A rewarded video plays for `rewardedLength` seconds
// of game time and grants its reward when it reaches its end, then closes by
// itself; its close button, shown after `rewardedCloseDelay`, closes it early
// without the reward. An interstitial plays the same card and may be closed
// after `interstitialCloseDelay`. Loads take `loadTime`. The behaviour setting
// decides what fills and what fails (--ads). Events are queued and delivered at
// the end of the frame they happen in, on the main thread; the ad stands still
// while the app is paused.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "services/AdMediation.h"
#include "services/AdOverlay.h"
#include "services/ServiceOptions.h"

namespace ringfall::services {

struct LocalAdSettings {
  AdsBehaviour behaviour = AdsBehaviour::Ok;
  float loadTime = 0.5f;
  float rewardedLength = 5.f;
  float rewardedCloseDelay = 1.f;
  float interstitialLength = 5.f;
  float interstitialCloseDelay = 2.f;
  // How long a failing show takes to report its failure.
  float failDelay = 0.3f;
  // How long a show takes to open (a slow network's ad may open late).
  float openDelay = 0.f;
};

// What became of the ads shown so far in a run.
struct LocalAdCounts {
  int rewardedPlayed = 0;       // played to their end (reward granted)
  int rewardedClosedEarly = 0;  // closed before their end
  int interstitialsClosed = 0;
  int showsFailed = 0;  // a show asked for that failed (no fill, busy, broken)
};

class LocalAdNetwork final : public AdMediation {
 public:
  // The store key of the advertising identifier.
  static constexpr const char* kAdvertisingIdKey = "AdvertisingIdentifier";
  static constexpr int kErrorNoFill = 509;
  static constexpr int kErrorNotInitialized = 508;
  static constexpr int kErrorShowFailed = 520;
  static constexpr int kErrorNoCreative = 521;

  LocalAdNetwork(platform::Engine& engine, LocalAdSettings settings);
  ~LocalAdNetwork() override;
  LocalAdNetwork(const LocalAdNetwork&) = delete;
  LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

  void Subscribe(RewardedVideoEvents rewarded, InterstitialEvents interstitial) override;
  // A random version-4 GUID from the secure random source, kept in the store.
  std::string AdvertiserId() override;
  void SetUserId(const std::string& id) override { userId_ = id; }
  void Init(const std::string& appKey) override;
  void ValidateIntegration() override;
  bool IsRewardedVideoAvailable() override { return rewardedAvailable_; }
  void ShowRewardedVideo(const std::string& placement) override;
  void LoadInterstitial() override;
  bool IsInterstitialReady() override { return interstitialReady_; }
  void ShowInterstitial() override;
  void OnApplicationPause(bool paused) override { paused_ = paused; }

  // What is on screen, for the game's tools and tests. Null when no ad is shown.
  AdOverlay* Shown() const { return overlay_.Get(); }
  const std::string& UserId() const { return userId_; }
  bool Initialized() const { return initialized_; }
  bool Paused() const { return paused_; }
  const LocalAdSettings& settings() const { return settings_; }
  const LocalAdCounts& counts() const { return counts_; }
  // For the studio's tools: the network changes its behaviour from the next load or show.
  void SetBehaviour(AdsBehaviour b) { settings_.behaviour = b; }
  void SetOpenDelay(float seconds) { settings_.openDelay = seconds; }
  // An ad on screen or on its way there.
  bool Busy() const { return Shown() != nullptr || opening_; }
  // The number of ads shown so far in this run.
  int AdsShown() const { return shownCount_; }

 private:
  enum class Event : uint8_t {
    RvShowFailed,
    RvOpened,
    RvClosed,
    RvStarted,
    RvEnded,
    RvRewarded,
    RvClicked,
    RvAvailability,
    FsReady,
    FsLoadFailed,
    FsOpened,
    FsClosed,
    FsShowSucceeded,
    FsShowFailed,
    FsClicked,
  };
  struct Pending {
    Event event;
    AdError error;
    AdPlacement placement;
    bool flag = false;
  };
  // Work waiting for a moment of game time (a load, a failing show).
  struct Timer {
    float at;
    std::function<void()> fn;
  };

  void Post(Event e, AdError error = {}, AdPlacement placement = {}, bool flag = false);
  void Deliver();
  void After(float seconds, std::function<void()> fn);
  void RunTimers();
  void LoadRewardedVideo();
  void SetRewardedAvailable(bool available);
  bool Open(AdFormat format, const std::string& placement);
  // Opens the ad after the settings' open delay, posting what it opened with.
  void OpenLater(AdFormat format, const std::string& placement);
  void FailShow(AdFormat format, AdError error);
  void Frame(float dt);
  void CloseRequested();
  void Finish(bool rewarded);
  AdPlacement PlacementFor(const std::string& name) const;

  platform::Engine& engine_;
  LocalAdSettings settings_;
  // Handed to the overlay's hooks and the timers, so none of them acts after the network is gone.
  std::shared_ptr<LocalAdNetwork*> self_;
  int hook_ = 0;
  RewardedVideoEvents rewarded_;
  InterstitialEvents interstitial_;
  std::vector<Pending> pending_;
  std::vector<Timer> timers_;
  float clock_ = 0.f;  // game time of this network, stopped while paused
  std::string userId_;
  std::string appKey_;
  bool initialized_ = false;
  bool paused_ = false;
  bool rewardedAvailable_ = false;
  bool rewardedLoading_ = false;
  bool interstitialReady_ = false;
  bool interstitialLoading_ = false;
  platform::Ref<AdOverlay> overlay_;
  float elapsed_ = 0.f;
  bool ended_ = false;
  int shownCount_ = 0;
  bool opening_ = false;
  LocalAdCounts counts_;
};

}  // namespace ringfall::services
