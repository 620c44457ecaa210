#include "shell/GameManager.h"

#include "core/Config.h"
#include "platform/core/MainThreadQueue.h"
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
  // Whatever the check and the fetch do, the boot screen gives way within the
  // fetch's time-out (counted again from the fetch's start) and a little more.
  if (Config* config = Config::Instance()) config->ArmStartUpGuard(host.options().fetchTimeout + Config::kStartUpGuardMargin);
  if (!services::Guarded("Start-up: the service platform's check",
                         [&] { host.dependencies().CheckAndFixDependenciesAsync(&GameManager::SetUp); })) {
    // The boot scene is still being made: go on from the first frame.
    GoOnWithoutRemoteLater("the service platform's check failed");
  }
  services::Guarded("Analytics: the app-events sink", [&] { host.appEvents().Initialize(); });
}

void GameManager::Start() {
  services::Guarded("Start-up: the service platform's second check", [] {
    ServiceHost::Current().dependencies().CheckAndFixDependenciesAsync(&GameManager::ReportCheck);
  });
}

void GameManager::GoOnWithoutRemoteLater(std::string why) {
  platform::MainThreadQueue::Current().Post([why = std::move(why)] {
    if (Config* config = Config::Instance()) config->GoOnWithoutRemote(why);
  });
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
  if (Config* config = Config::Instance()) {
    if (!services::Guarded("Start-up: the remote configuration", [&] { config->Init(); }))
      config->GoOnWithoutRemote("the remote configuration could not start");
  }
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
