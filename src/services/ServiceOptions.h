#pragma once
// How the services of one run are set up: from the build settings, changed by
// the command line (--services, --remote-config, --analytics-url) or by tests.
#include <cstddef>
#include <string>

#include "BuildSettings.h"

namespace ringfall::platform {
class Engine;
}

namespace ringfall::services {

// How the local ad network behaves (--ads ok|none|fail-load|fail-show).
enum class AdsBehaviour {
  Ok,        // rewarded videos and interstitials load and show
  None,      // nothing fills: no rewarded video, every interstitial load fails
  FailLoad,  // rewarded videos fail to load; interstitials load and show
  FailShow,  // both load, but showing either fails
};
// "ok", "none", "fail-load", "fail-show".
const char* AdsBehaviourName(AdsBehaviour b);
// The behaviour named `name`, or false when there is none of that name.
bool ParseAdsBehaviour(const std::string& name, AdsBehaviour& out);

// How long the last fetched remote values serve without fetching again: 12 hours.
inline constexpr double kRemoteCacheExpiry = 12.0 * 3600.0;

struct ServiceOptions {
  // False: the dependency check answers a failure status (UnavailableMissing).
  bool servicesAvailable = true;
  // An http(s) address or a local file holding the remote values; empty: none.
  std::string remoteConfig = build::kRemoteConfigUrl;
  // Where the analytics sinks upload their lines; empty: they stay local.
  std::string analyticsUrl = build::kAnalyticsUrl;

  float dependencyCheckDelay = 0.25f;  // seconds of the engine's unscaled time
  float fetchTimeout = 5.f;            // seconds, wall clock: a slower fetch counts as failed
  double cacheExpiry = kRemoteCacheExpiry;  // seconds a fetched document is used without fetching again
  float appEventsInitDelay = 0.5f;     // seconds of the engine's unscaled time
  size_t analyticsFileCap = 1u << 20;  // bytes per sink file; the oldest lines go first
  size_t uploadBatch = 50;             // lines per upload
  float uploadInterval = 5.f;          // seconds between uploads while lines keep coming
  float retryDelay = 2.f;              // first back-off after a failed upload, doubled each time
  float maxRetryDelay = 300.f;

  AdsBehaviour ads = AdsBehaviour::Ok;
};

// Installs `options` as the services of `engine`'s run. Call it before the boot
// scene loads; a run that never calls it gets the build settings' defaults.
void Configure(platform::Engine& engine, const ServiceOptions& options);

}  // namespace ringfall::services
