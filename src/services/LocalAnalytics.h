#pragma once
// The two analytics sinks on this build, each writing its events as JSON lines
// (EventLog): the primary sink (events with parameters, user id, user
// properties, collection switch) and the app-events sink (value to sum and
// parameters; it reports itself initialised a short while after Initialize).
#include <map>
#include <string>

#include "platform/core/Engine.h"
#include "services/EventLog.h"
#include "services/ServiceInterfaces.h"

namespace ringfall::services {

class LocalPrimarySink final : public PrimaryAnalyticsSink {
 public:
  LocalPrimarySink(platform::Engine& engine, EventLogSettings log);
  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;
  void SetUserProperty(const std::string& name, const std::string& value) override;
  void SetUserId(const std::string& id) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;

  const EventLog& log() const { return log_; }

 private:
  void Write(const std::string& name, const nlohmann::json& params);
  EventLog log_;
  bool collecting_ = true;
  std::string userId_;
  std::map<std::string, std::string> properties_;
};

class LocalAppEventsSink final : public AppEventsSink {
 public:
  LocalAppEventsSink(platform::Engine& engine, EventLogSettings log, float initDelaySeconds);
  void Initialize() override;
  bool IsInitialized() const override;
  void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                   const std::optional<std::map<std::string, std::string>>& parameters) override;

  const EventLog& log() const { return log_; }

 private:
  platform::Engine& engine_;
  EventLog log_;
  float initDelay_;
  bool started_ = false;
  double readyAt_ = 0;  // engine's real time
};

}  // namespace ringfall::services
