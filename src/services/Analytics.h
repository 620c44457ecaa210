#pragma once
// The one way the game reports an event. Every event goes to both analytics
// sinks; a sink that is not ready yet gets it queued, and its queue is sent on
// the first frame at which the sink is ready. Sink failures are logged and never
// reach the caller. Each queue holds at most kMaxQueued events (the oldest go
// first, with one warning).
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "services/ServiceInterfaces.h"

namespace ringfall {

// Queued for the primary sink.
struct AnalyticsEvent {
  AnalyticsEvent(std::string name_, std::optional<std::vector<services::AnalyticsParameter>> parameters_)
      : name(std::move(name_)), parameters(std::move(parameters_)) {}
  std::string name;
  std::optional<std::vector<services::AnalyticsParameter>> parameters;
};

// Queued for the app-events sink.
struct AppEvent {
  AppEvent(std::string name_, std::optional<std::map<std::string, std::string>> parameters_)
      : name(std::move(name_)), parameters(std::move(parameters_)) {}
  std::string name;
  std::optional<std::map<std::string, std::string>> parameters;
};

class Analytics : public Singleton<Analytics> {
  RF_COMPONENT(Analytics)
 public:
  static constexpr size_t kMaxQueued = 1000;

  // True once the service platform's dependency check succeeded and the primary
  // sink is set up: until then its events are queued. The start-up sets it
  // (GameManager::ServicesReady).
  static inline bool PrimarySinkReady = false;

  // The economy's events, named like the level's own ("level_{0}_revive"): a
  // win's coins multiplied by a watched video, "level_{0}_coins_multiplier" with
  // the level won; the daily gift taken, "daily_gift_{0}" with its day of the run.
  static std::string CoinsMultipliedEvent(int level) {
    return "level_" + std::to_string(level) + "_coins_multiplier";
  }
  static std::string DailyGiftEvent(int day) { return "daily_gift_" + std::to_string(day); }

  void LogEvent(const std::string& name);
  void LogEvent(const std::string& name, const std::string& paramName, const std::string& paramValue);
  // Flushes the queue of each sink that is ready.
  void Update() override;

  size_t QueuedAnalyticsEvents() const { return analyticsEvents.size(); }
  // For the studio's tools: told the name of every event logged.
  static inline std::function<void(const std::string&)> EventObserver;
  size_t QueuedAppEvents() const { return appEvents.size(); }

 private:
  static bool PrimaryReady();
  static bool AppEventsReady();
  static void SendPrimary(const AnalyticsEvent& e);
  static void SendAppEvent(const std::string& name, std::optional<float> valueToSum,
                           const std::optional<std::map<std::string, std::string>>& parameters);
  void Queue(AnalyticsEvent e);
  void Queue(AppEvent e);

  std::deque<AnalyticsEvent> analyticsEvents;
  std::deque<AppEvent> appEvents;
  bool analyticsQueueFullWarned = false;
  bool appQueueFullWarned = false;
};

}  // namespace ringfall
