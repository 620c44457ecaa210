#pragma once
// The boot scene's start-up: fixes the frame rate, starts opening the sound,
// checks that the service platform can run, starts the app-events sink and, once
// the check succeeded, starts the remote configuration and sets up the primary
// analytics sink. When the fetch ends, whatever its outcome, the remote values
// are copied into the tuning (Config) and the start-up goes on: the music
// option, ConfigsLoaded, the ads and the main scene, whose home screen takes the
// sound's device, open by then.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "foundation/Config.h"
#include "foundation/Singleton.h"
#include "services/Analytics.h"
#include "services/ServiceInterfaces.h"

namespace ringfall {

class GameManager : public Singleton<GameManager> {
  RF_COMPONENT(GameManager)
 public:
  // True once the dependency check succeeded and the primary analytics sink is
  // set up; the analytics queue its events until then. Written only here (the
  // flag is the analytics' own).
  static inline bool& ServicesReady = Analytics::PrimarySinkReady;

  void Awake() override { Init(); }
  // The second dependency check, which only reports.
  void Start() override;
  // Nothing may hold the boot screen: once the guard's time is up, the start-up
  // goes on with the built-in tuning.
  void Update() override;

  // The start-up goes on with the built-in tuning, unless it already has: a step
  // of it failed (`why` says which), or it waited too long. Remote values that
  // arrive later are not used in this run.
  static void GoOnWithoutRemote(Config& config, const std::string& why);
  // The guard's time is up `seconds` of wall time from now, or later if it was
  // armed for later. Armed by the boot scene and again when the fetch starts.
  static void ArmStartUpGuard(float seconds);
  // How much longer than the fetch's own time-out the boot screen waits for it.
  static constexpr float kStartUpGuardMargin = 1.f;

  // Every remote key with the default registered for it.
  static std::map<std::string, services::RemoteDefault> RemoteDefaults();

 private:
  void Init();
  static void SetUp(services::DependencyStatus status);
  static void GoOnWithoutRemoteLater(std::string why);
  static void ReportCheck(services::DependencyStatus status);

  // The tuning's part of the start-up, once per run. Registers the remote
  // defaults and starts the fetch; returns at once.
  static void StartTuning(Config& config);
  // The start-up goes on the same way without any remote values (the service
  // platform is unavailable): the tuning keeps its built-in values.
  static void StartTuningWithoutRemote(Config& config);
  static void OnFetchComplete(Config& config, services::FetchStatus status);
  // The remote values as play will use them, read in full before any is kept.
  struct RemoteValues {
    std::string adAppKey;
    int miniXPromoWidth = 0, miniXPromoHeight = 0, gamesForRating = 0, coinsPerWin = 0, minLayers = 0, maxLayers = 0;
    bool interstitialAsRewadedVideo = false, defaultMusic = false, safeInCombo = false, newLevelDesign = false,
         showScore = false, fireTrail = true, chainCount = true, smallShards = true;
    float jumpHeightLow = 0;
    int coinsVideoMultiplier = 0;
    std::vector<int> dailyGiftCoins;
  };
  static RemoteValues ReadRemoteValues(const services::RemoteConfigService& remote);
  static void Apply(Config& config, const RemoteValues& values);
  static void UpdateUserProperties(const Config& config);
  static void ContinueStartUp(Config& config);

  // The guard of this run's start-up (one boot scene a run).
  static inline bool guardArmed_ = false;
  static inline std::chrono::steady_clock::time_point guardDeadline_{};
};

}  // namespace ringfall
