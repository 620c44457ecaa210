/*
 * Hands each event to two sinks independently: LogEvent sends it at once to a sink that is ready
 * and otherwise appends it to that sink's own queue. Update empties the queue of a ready sink from
 * the front, so events leave in the order they came. Calls to the sinks are guarded one by one, so
 * an error in one does not keep the event from the other.
 */
#include "services/Analytics.h"

#include "platform/log/Debug.h"
#include "services/Guarded.h"
#include "services/ServiceHost.h"

namespace ringfall {

using platform::Debug;
using services::ServiceHost;

using services::Guarded;

namespace {
constexpr const char* kPrimary = "Analytics: the primary sink";
constexpr const char* kAppEvents = "Analytics: the app-events sink";

// Appends to a queue of at most kMaxQueued events: the oldest one goes first.
template <class E>
void PushCapped(std::deque<E>& queue, E e, bool& warned, const char* sink) {
  // Tested before the append: with 1000 events queued, the oldest leaves, the new one takes its
  // place and the size stays at 1000.
  if (queue.size() >= Analytics::kMaxQueued) {
    queue.pop_front();
    if (!warned) {
      warned = true;
      Debug::LogWarning(std::string(sink) + "'s queue is full; the oldest events are dropped");
    }
  }
  queue.push_back(std::move(e));
}
}  // namespace

bool Analytics::PrimaryReady() { return PrimarySinkReady; }

bool Analytics::AppEventsReady() {
  // A sink that throws when asked counts as not ready, and its events are queued.
  bool ready = false;
  Guarded(kAppEvents, [&] { ready = ServiceHost::Current().appEvents().IsInitialized(); });
  return ready;
}

void Analytics::SendPrimary(const AnalyticsEvent& e) {
  Guarded(kPrimary, [&] {
    auto& sink = ServiceHost::Current().primarySink();
    if (e.parameters) {
      sink.LogEvent(e.name, *e.parameters);
    } else {
      sink.LogEvent(e.name);
    }
  });
}

void Analytics::SendAppEvent(const std::string& name, std::optional<float> valueToSum,
                             const std::optional<std::map<std::string, std::string>>& parameters) {
  Guarded(kAppEvents, [&] { ServiceHost::Current().appEvents().LogAppEvent(name, valueToSum, parameters); });
}

void Analytics::Queue(AnalyticsEvent e) {
  PushCapped(analyticsEvents, std::move(e), analyticsQueueFullWarned, kPrimary);
}

void Analytics::Queue(AppEvent e) { PushCapped(appEvents, std::move(e), appQueueFullWarned, kAppEvents); }

void Analytics::LogEvent(const std::string& name) {
  // Told once per event, whether the sinks are ready or not.
  if (EventObserver) EventObserver(name);
  if (PrimaryReady()) {
    SendPrimary(AnalyticsEvent(name, std::nullopt));
  } else {
    Queue(AnalyticsEvent(name, std::nullopt));
  }
  if (AppEventsReady()) {
    SendAppEvent(name, std::nullopt, std::nullopt);
  } else {
    Queue(AppEvent(name, std::nullopt));
  }
}

void Analytics::LogEvent(const std::string& name, const std::string& paramName, const std::string& paramValue) {
  if (EventObserver) EventObserver(name);
  std::vector<services::AnalyticsParameter> parameters{{paramName, paramValue}};
  if (PrimaryReady()) {
    SendPrimary(AnalyticsEvent(name, parameters));
  } else {
    Queue(AnalyticsEvent(name, parameters));
  }
  std::map<std::string, std::string> dictionary{{paramName, paramValue}};
  if (AppEventsReady()) {
    SendAppEvent(name, 1.0f, dictionary);
  } else {
    Queue(AppEvent(name, dictionary));
  }
}

void Analytics::Update() {
  if (PrimaryReady()) {
    while (!analyticsEvents.empty()) {
      // The event leaves the queue before it is sent, so one that fails is not tried again and
      // cannot block those behind it.
      AnalyticsEvent e = std::move(analyticsEvents.front());
      analyticsEvents.pop_front();
      SendPrimary(e);
    }
  }
  // Testing for an empty queue first spares the sink a query on idle frames.
  if (!appEvents.empty() && AppEventsReady()) {
    while (!appEvents.empty()) {
      AppEvent e = std::move(appEvents.front());
      appEvents.pop_front();
      SendAppEvent(e.name, 1.0f, e.parameters);
    }
  }
}

}  // namespace ringfall
