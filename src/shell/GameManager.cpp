#include "shell/GameManager.h"

#include "core/Config.h"
#include "platform/device/Device.h"
#include "platform/log/Debug.h"
#include "services/Guarded.h"
#include "services/ServiceHost.h"

namespace ringfall {

using services::DependencyStatus;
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
    if (Config* config = Config::Instance()) config->StartWithoutRemote();
    return;
  }
  if (Config* config = Config::Instance()) config->Init();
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

}  // namespace ringfall
