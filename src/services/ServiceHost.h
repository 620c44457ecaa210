#pragma once
// The services of one engine run: the service platform (dependency check,
// remote configuration, primary analytics sink), the app-events sink and the
// ad-mediation SDK. Each
// sits behind its interface; this build's local implementations are made from
// the run's ServiceOptions, and any of them can be replaced (a phone SDK's
// binding, a test's fake). Owned by the engine as a module. Main thread only.
#include <filesystem>
#include <memory>

#include "platform/core/Engine.h"
#include "services/AdMediation.h"
#include "services/ServiceInterfaces.h"
#include "services/ServiceOptions.h"

namespace ringfall::services {

class ServiceHost final : public platform::EngineModule {
 public:
  // The services of `engine`; made on first use from the build settings when
  // Configure was not called.
  static ServiceHost& Of(platform::Engine& engine);
  static ServiceHost& Current() { return Of(platform::Engine::Current()); }
  // Replaces the services of `engine` with new ones made from `options`.
  static ServiceHost& Install(platform::Engine& engine, const ServiceOptions& options);

  ServiceHost(const ServiceHost&) = delete;
  ServiceHost& operator=(const ServiceHost&) = delete;
  ~ServiceHost() override;

  const ServiceOptions& options() const { return options_; }
  DependencyCheck& dependencies() { return *dependencies_; }
  RemoteConfigService& remoteConfig() { return *remoteConfig_; }
  PrimaryAnalyticsSink& primarySink() { return *primary_; }
  AppEventsSink& appEvents() { return *appEvents_; }
  AdMediation& ads() { return *ads_; }

  void SetDependencyCheck(std::unique_ptr<DependencyCheck> s) { dependencies_ = std::move(s); }
  void SetRemoteConfig(std::unique_ptr<RemoteConfigService> s) { remoteConfig_ = std::move(s); }
  void SetPrimarySink(std::unique_ptr<PrimaryAnalyticsSink> s) { primary_ = std::move(s); }
  void SetAppEventsSink(std::unique_ptr<AppEventsSink> s) { appEvents_ = std::move(s); }
  void SetAdMediation(std::unique_ptr<AdMediation> s) { ads_ = std::move(s); }

  // <data folder>/analytics and <data folder>/remote-config.json.
  static std::filesystem::path AnalyticsFolder(const platform::Engine& engine);
  static std::filesystem::path RemoteConfigCache(const platform::Engine& engine);

 private:
  ServiceHost(platform::Engine& engine, const ServiceOptions& options);
  ServiceOptions options_;
  std::unique_ptr<DependencyCheck> dependencies_;
  std::unique_ptr<RemoteConfigService> remoteConfig_;
  std::unique_ptr<PrimaryAnalyticsSink> primary_;
  std::unique_ptr<AppEventsSink> appEvents_;
  std::unique_ptr<AdMediation> ads_;
};

}  // namespace ringfall::services
