/*
 * Turns each accepted analytics event into one JSON record, stamped with wall-clock time and
 * handed to the sink's own EventLog. The primary sink adds the user id and properties held at that
 * moment, so a later change does not touch earlier events. The app-events sink takes events only
 * once the delay begun by Initialize has passed.
 */
#include "services/LocalAnalytics.h"

#include <chrono>

#include "platform/log/Debug.h"

namespace ringfall::services {

namespace {
// Seconds since the epoch, to the millisecond.
double WallClock() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  return static_cast<double>(ms.count()) / 1000.0;
}
}  // namespace

LocalPrimarySink::LocalPrimarySink(platform::Engine& engine, EventLogSettings log) : log_(engine, std::move(log)) {}

void LocalPrimarySink::LogEvent(const std::string& name) { Write(name, nlohmann::json::object()); }

void LocalPrimarySink::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  nlohmann::json params = nlohmann::json::object();
  // A key given twice keeps its last value.
  for (const auto& [key, value] : parameters) params[key] = value;
  Write(name, params);
}

void LocalPrimarySink::Write(const std::string& name, const nlohmann::json& params) {
  // Events logged while collection is off are dropped, not kept for later; a user id or property
  // set meanwhile still applies afterwards.
  if (!collecting_) return;
  nlohmann::json record;
  record["name"] = name;
  record["params"] = params;
  record["time"] = WallClock();
  if (!userId_.empty()) record["user_id"] = userId_;
  record["properties"] = properties_;
  log_.Append(record);
}

void LocalPrimarySink::SetUserProperty(const std::string& name, const std::string& value) { properties_[name] = value; }
void LocalPrimarySink::SetUserId(const std::string& id) { userId_ = id; }
void LocalPrimarySink::SetAnalyticsCollectionEnabled(bool enabled) { collecting_ = enabled; }

LocalAppEventsSink::LocalAppEventsSink(platform::Engine& engine, EventLogSettings log, float initDelaySeconds)
    : engine_(engine), log_(engine, std::move(log)), initDelay_(initDelaySeconds) {}

void LocalAppEventsSink::Initialize() {
  // A repeated call must not push readyAt_ back.
  if (started_) return;
  started_ = true;
  readyAt_ = engine_.realtimeSinceStartup() + initDelay_;
}

bool LocalAppEventsSink::IsInitialized() const { return started_ && engine_.realtimeSinceStartup() >= readyAt_; }

void LocalAppEventsSink::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                                     const std::optional<std::map<std::string, std::string>>& parameters) {
  if (!IsInitialized()) {
    platform::Debug::LogWarning("analytics: app event '" + name + "' before the app-events sink started is dropped");
    return;
  }
  nlohmann::json record;
  record["name"] = name;
  // Null marks a call without parameters, while an empty map is written as an empty object.
  record["params"] = parameters ? nlohmann::json(*parameters) : nlohmann::json();
  if (valueToSum) record["value_to_sum"] = *valueToSum;
  record["time"] = WallClock();
  log_.Append(record);
}

}  // namespace ringfall::services
