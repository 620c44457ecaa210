/*
 * Builds the services of one engine run and keeps them as a module of that engine. A lookup that
 * finds no host installs one from default options, so callers get a working set whether or not
 * Configure ran first. The constructor turns the single ServiceOptions into each service's own
 * settings, with both analytics sinks sharing one helper. The ad behaviour names at the end
 * convert in both directions through one table.
 */
#include "services/ServiceHost.h"

#include "player/Profile.h"
#include "services/LocalAdNetwork.h"
#include "services/LocalAnalytics.h"
#include "services/LocalDependencyCheck.h"
#include "services/LocalRemoteConfig.h"
#include "services/Toast.h"

namespace ringfall::services {

namespace {
// `name` is also the file's stem, so "primary" writes analytics/primary.jsonl; two sinks given the
// same name would share one file.
EventLogSettings LogSettings(const platform::Engine& engine, const ServiceOptions& o, const char* name) {
  EventLogSettings s;
  s.sinkName = name;
  s.file = ServiceHost::AnalyticsFolder(engine) / (std::string(name) + ".jsonl");
  s.dataFolder = engine.dataDir();
  s.maxBytes = o.analyticsFileCap;
  s.uploadUrl = o.analyticsUrl;
  s.batch = o.uploadBatch;
  s.uploadInterval = o.uploadInterval;
  s.retryDelay = o.retryDelay;
  s.maxRetryDelay = o.maxRetryDelay;
  return s;
}
}  // namespace

std::filesystem::path ServiceHost::AnalyticsFolder(const platform::Engine& engine) {
  return engine.dataDir() / "analytics";
}

std::filesystem::path ServiceHost::RemoteConfigCache(const platform::Engine& engine) {
  return engine.dataDir() / "remote-config.json";
}

ServiceHost::ServiceHost(platform::Engine& engine, const ServiceOptions& options) : options_(options) {
  // The player hears that progress cannot be kept through the toast.
  Profile::SetNotice(&Toast::Show);
  // Turning servicesAvailable off changes only this check's answer; the other services are still
  // made.
  dependencies_ = std::make_unique<LocalDependencyCheck>(
      engine, options.servicesAvailable ? DependencyStatus::Available : DependencyStatus::UnavailableMissing,
      options.dependencyCheckDelay);
  RemoteConfigSettings rc;
  rc.source = options.remoteConfig;
  // Inside the class this name means the static path function, not the struct of the same name in
  // the namespace.
  rc.cacheFile = RemoteConfigCache(engine);
  rc.timeout = options.fetchTimeout;
  rc.cacheExpiry = options.cacheExpiry;
  remoteConfig_ = std::make_unique<LocalRemoteConfig>(engine, rc);
  primary_ = std::make_unique<LocalPrimarySink>(engine, LogSettings(engine, options, "primary"));
  appEvents_ = std::make_unique<LocalAppEventsSink>(engine, LogSettings(engine, options, "app-events"),
                                                    options.appEventsInitDelay);
  LocalAdSettings ads;
  ads.behaviour = options.ads;
  ads_ = std::make_unique<LocalAdNetwork>(engine, ads);
}

ServiceHost::~ServiceHost() = default;

ServiceHost& ServiceHost::Of(platform::Engine& engine) {
  if (auto* h = engine.FindModule<ServiceHost>()) return *h;
  return Install(engine, ServiceOptions{});
}

// References taken from the previous host must not be kept across this call.
ServiceHost& ServiceHost::Install(platform::Engine& engine, const ServiceOptions& options) {
  // Made before it is kept, so the old services are gone only once the new ones stand.
  std::unique_ptr<ServiceHost> made(new ServiceHost(engine, options));
  return engine.SetModule(std::move(made));
}

const char* AdsBehaviourName(AdsBehaviour b) {
  switch (b) {
    case AdsBehaviour::Ok:
      return "ok";
    case AdsBehaviour::None:
      return "none";
    case AdsBehaviour::FailLoad:
      return "fail-load";
    case AdsBehaviour::FailShow:
      return "fail-show";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "ok";
}

// The match is exact and case-sensitive, and `out` keeps its value on false. A new behaviour must
// join this list too, or its name will not parse.
bool ParseAdsBehaviour(const std::string& name, AdsBehaviour& out) {
  for (AdsBehaviour b : {AdsBehaviour::Ok, AdsBehaviour::None, AdsBehaviour::FailLoad, AdsBehaviour::FailShow})
    if (name == AdsBehaviourName(b)) {
      out = b;
      return true;
    }
  return false;
}

void Configure(platform::Engine& engine, const ServiceOptions& options) { ServiceHost::Install(engine, options); }

}  // namespace ringfall::services
