#pragma once
// The boot scene's start-up: fixes the frame rate, checks that the service
// platform can run, starts the app-events sink and, once the check succeeded,
// starts the remote configuration and sets up the primary analytics sink. When
// the fetch ends, whatever its outcome, the remote values are copied into the
// tuning (Config) and the start-up goes on: the music option, ConfigsLoaded,
// the ads and the main scene.
#include <map>
#include <string>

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

  // Every remote key with the default registered for it.
  static std::map<std::string, services::RemoteDefault> RemoteDefaults();

 private:
  void Init();
  static void SetUp(services::DependencyStatus status);
  static void ReportCheck(services::DependencyStatus status);

  // The tuning's part of the start-up, once per run. Registers the remote
  // defaults and starts the fetch; returns at once.
  static void StartTuning(Config& config);
  // The start-up goes on the same way without any remote values (the service
  // platform is unavailable): the tuning keeps its built-in values.
  static void StartTuningWithoutRemote(Config& config);
  static void OnFetchComplete(Config& config, services::FetchStatus status);
  static void CopyRemoteValues(Config& config, const services::RemoteConfigService& remote);
  static void UpdateUserProperties(const Config& config);
  static void ContinueStartUp(Config& config);
};

}  // namespace ringfall
