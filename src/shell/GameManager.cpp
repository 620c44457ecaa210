#include "shell/GameManager.h"

#include <algorithm>
#include <optional>

#include "foundation/Config.h"
#include "foundation/EventManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/MainThreadQueue.h"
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
  guardArmed_ = false;
  platform::Application::SetTargetFrameRate(60);
  // The sound opens beside the start-up and is ready when the home screen's
  // scene loads, so that the first sound in play has nothing to load.
  platform::AudioSystem::OpenAhead(platform::Engine::Current(), SceneNames::GetSceneName(SceneID::Home));
  ServiceHost& host = ServiceHost::Current();
  // Whatever the check and the fetch do, the boot screen gives way within the
  // fetch's time-out (counted again from the fetch's start) and a little more.
  ArmStartUpGuard(host.options().fetchTimeout + kStartUpGuardMargin);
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

void GameManager::Update() {
  if (!guardArmed_ || std::chrono::steady_clock::now() < guardDeadline_) return;
  // Disarmed before acting, so a deadline that has passed is handled once and not on every later
  // frame.
  guardArmed_ = false;
  if (Config* config = Config::Instance(); config && !config->StartedUp())
    GoOnWithoutRemote(*config, "the remote configuration did not finish in time");
}

void GameManager::ArmStartUpGuard(float seconds) {
  // A steady clock is not moved by changes to the device's time. Negative seconds count as 0, and
  // 1.5 becomes 1500 ms.
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(static_cast<int64_t>(std::max(0.f, seconds) * 1000.f));
  // Arming again can only extend the wait: with a 10 s time-out the boot arms 11 s, and a fetch
  // that starts 2 s later moves the end to 13 s.
  if (!guardArmed_ || deadline > guardDeadline_) guardDeadline_ = deadline;
  guardArmed_ = true;
}

void GameManager::GoOnWithoutRemote(Config& config, const std::string& why) {
  // Set even when the start-up has already gone on, so that a check answering late cannot start a
  // fetch any more.
  config.started_ = true;
  if (config.startedUp_) return;
  platform::Debug::LogWarning("Start-up: " + why + "; the game starts with its built-in tuning");
  ContinueStartUp(config);
}

void GameManager::GoOnWithoutRemoteLater(std::string why) {
  // Config is looked up when the posted task runs, not now, as it may not exist yet; the reason is
  // moved into the task because it outlives this call.
  platform::MainThreadQueue::Current().Post([why = std::move(why)] {
    if (Config* config = Config::Instance()) GoOnWithoutRemote(*config, why);
  });
}

void GameManager::SetUp(DependencyStatus status) {
  if (status != DependencyStatus::Available) {
    // Without the platform there is no remote configuration to end the boot
    // screen: go on at once with the built-in tuning.
    platform::Debug::LogWarning(std::string("The service platform is unavailable (") +
                                services::DependencyStatusName(status) + "); the game starts with its built-in tuning");
    // Returning here leaves ServicesReady false, so the analytics keep queuing their events.
    if (Config* config = Config::Instance()) StartTuningWithoutRemote(*config);
    return;
  }
  if (Config* config = Config::Instance()) {
    // StartTuning sets started_ before the calls that can fail. The way out is therefore
    // GoOnWithoutRemote, which does not test that flag; StartTuningWithoutRemote would return
    // without doing anything.
    if (!services::Guarded("Start-up: the remote configuration", [&] { StartTuning(*config); }))
      GoOnWithoutRemote(*config, "the remote configuration could not start");
  }
  services::Guarded("Analytics: the primary sink", [] {
    services::PrimaryAnalyticsSink& sink = ServiceHost::Current().primarySink();
    sink.SetAnalyticsCollectionEnabled(true);
    sink.SetUserProperty(services::kSignUpMethodProperty, "Google");
    sink.SetUserId(platform::SystemInfo::deviceUniqueIdentifier());
  });
  // Comes after the sink's set-up, so queued events are not released before the user's id and
  // property have been handed over.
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
  // The fetch has its own time-out; the guard waits for it, and a little more.
  ArmStartUpGuard(services::ServiceHost::Current().options().fetchTimeout + kStartUpGuardMargin);
  // The defaults go in before the fetch, so they are in place whenever its callback reads the
  // values.
  remote.SetDefaults(RemoteDefaults());
  // The fetch may outlast the Config; its answer is then dropped.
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

// The fetch's status is not looked at: the values are read whatever it was, and only a failed read
// falls back to the built-in tuning.
void GameManager::OnFetchComplete(Config& config, services::FetchStatus) {
  if (config.startedUp_) {
    platform::Debug::Log("Config: the remote values came after the start-up went on; they are not used in this run");
    return;
  }
  RemoteConfigService& remote = services::ServiceHost::Current().remoteConfig();
  // Filled only when activating and reading both went through, so a failure midway leaves Config
  // untouched rather than half updated.
  std::optional<RemoteValues> values;
  bool read = services::Guarded("Config: reading the remote values", [&] {
    remote.Activate();
    values = ReadRemoteValues(remote);
  });
  if (read && values) {
    // Apply comes first because the user property is taken from the updated config. The
    // initialized mark later tells the cross-promotion that the values were fetched.
    Apply(config, *values);
    UpdateUserProperties(config);
    config.SetInitialized(true);
  } else {
    platform::Debug::LogWarning("Config: the remote values cannot be read; the game starts with its built-in tuning");
  }
  ContinueStartUp(config);
}

void GameManager::UpdateUserProperties(const Config& config) {
  services::Guarded("Analytics: the primary sink", [&] {
    services::ServiceHost::Current().primarySink().SetUserProperty("level_design",
                                                                   config.NewLevelDesign ? "new" : "old");
  });
}

void GameManager::ContinueStartUp(Config& config) {
  if (config.startedUp_) return;
  // Set before the steps run, so a fetch or guard that ends during or after them cannot start them
  // twice.
  config.startedUp_ = true;
  // Each step on its own: one that fails is logged, and the rest still open the game.
  using services::Guarded;
  if (config.MiniXPromoEnabled()) {
    const bool fetched = config.Initialized();
    Guarded("Start-up: the cross-promotion", [&] { MiniXPromoManager::StartFromRemoteConfig(fetched); });
  }
  Guarded("Start-up: the music option", [] {
    if (Preference* preference = Preference::Instance()) preference->SetMusicToDefault();
  });
  Guarded("Start-up: announcing the tuning", [] {
    if (EventManager* events = EventManager::Instance()) events->Annouce(EventType::ConfigsLoaded);
  });
  // The ad key is read from Config here, after any remote values have been applied.
  Guarded("Start-up: the ads", [&config] {
    if (Ads* ads = Ads::Instance()) ads->Init(config.AdAppKey());
  });
  // The main scene comes last, once the music option, the announcement and the ads have had their
  // turn.
  Guarded("Start-up: the main scene", [] {
    if (SceneManager* scenes = SceneManager::Instance()) scenes->LoadMainScene();
  });
}

}  // namespace ringfall
