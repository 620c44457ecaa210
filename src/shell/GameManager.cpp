#include "shell/GameManager.h"

#include "foundation/Config.h"
#include "foundation/EventManager.h"
#include "platform/device/Device.h"
#include "platform/log/Debug.h"
#include "player/Preference.h"
#include "services/Ads.h"
#include "services/Guarded.h"
#include "services/MiniXPromoManager.h"
#include "services/ServiceHost.h"
#include "shell/SceneManager.h"

namespace ringfall {

using services::DependencyStatus;
using services::RemoteConfigService;
using services::ServiceHost;

void GameManager::Init() {
  ServicesReady = false;  // a new run of the game starts without its services
  platform::Application::SetTargetFrameRate(60);
  ServiceHost& host = ServiceHost::Current();
  host.dependencies().CheckAndFixDependenciesAsync(&GameManager::SetUp);
  services::Guarded("Analytics: the app-events sink", [&] { host.appEvents().Initialize(); });
}

void GameManager::Start() {
  ServiceHost::Current().dependencies().CheckAndFixDependenciesAsync(&GameManager::ReportCheck);
}

void GameManager::SetUp(DependencyStatus status) {
  if (status != DependencyStatus::Available) {
    // Without the platform there is no remote configuration to end the boot
    // screen: go on at once with the built-in tuning.
    platform::Debug::LogWarning(std::string("The service platform is unavailable (") +
                                services::DependencyStatusName(status) + "); the game starts with its built-in tuning");
    if (Config* config = Config::Instance()) StartTuningWithoutRemote(*config);
    return;
  }
  if (Config* config = Config::Instance()) StartTuning(*config);
  services::Guarded("Analytics: the primary sink", [] {
    services::PrimaryAnalyticsSink& sink = ServiceHost::Current().primarySink();
    sink.SetAnalyticsCollectionEnabled(true);
    sink.SetUserProperty(services::kSignUpMethodProperty, "Google");
    sink.SetUserId(platform::SystemInfo::deviceUniqueIdentifier());
  });
  ServicesReady = true;
}

void GameManager::ReportCheck(DependencyStatus status) {
  if (status == DependencyStatus::Available) return;
  platform::Debug::LogError(std::string("Could not resolve all of the service platform's dependencies: ") +
                            services::DependencyStatusName(status));
}

// ---- the tuning's part of the start-up ----

void GameManager::StartTuning(Config& config) {
  if (config.started_) return;
  config.started_ = true;
  RemoteConfigService& remote = services::ServiceHost::Current().remoteConfig();
  remote.SetDefaults(RemoteDefaults());
  platform::Ref<Config> self(&config);
  remote.FetchAsync([self](services::FetchStatus status) {
    if (Config* c = self.Get()) OnFetchComplete(*c, status);
  });
}

void GameManager::StartTuningWithoutRemote(Config& config) {
  if (config.started_) return;
  config.started_ = true;
  ContinueStartUp(config);
}

void GameManager::OnFetchComplete(Config& config, services::FetchStatus) {
  RemoteConfigService& remote = services::ServiceHost::Current().remoteConfig();
  remote.Activate();
  CopyRemoteValues(config, remote);
  UpdateUserProperties(config);
  config.SetInitialized(true);
  ContinueStartUp(config);
}

void GameManager::UpdateUserProperties(const Config& config) {
  services::Guarded("Analytics: the primary sink", [&] {
    services::ServiceHost::Current().primarySink().SetUserProperty("level_design",
                                                                   config.NewLevelDesign ? "new" : "old");
  });
}

void GameManager::ContinueStartUp(Config& config) {
  if (config.MiniXPromoEnabled()) MiniXPromoManager::StartFromRemoteConfig(config.Initialized());
  if (Preference* preference = Preference::Instance()) preference->SetMusicToDefault();
  if (EventManager* events = EventManager::Instance()) events->Annouce(EventType::ConfigsLoaded);
  if (Ads* ads = Ads::Instance()) ads->Init(config.AdAppKey());
  if (SceneManager* scenes = SceneManager::Instance()) scenes->LoadMainScene();
}

}  // namespace ringfall
