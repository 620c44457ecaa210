#pragma once
// The game's event bus: announcements are queued and delivered one per frame
// from the bus's own update, to the callbacks subscribed at delivery time.
#include <any>
#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "foundation/Singleton.h"

namespace Velmar {

enum class EventType {
  ProfileReloaded,
  BallSkinChanged,
  ThemeChanged,
  CoinAmountChanged,
  LifeAmountChanged,
  MaxLifeAmountChanged,
  LevelComplete,
  RestartLevel,
  CylinderComplete,
  ConfigsLoaded,
  AvaibleItem,
  NewItem,
  LevelPregressChanged,
};
inline constexpr int kEventTypeCount = static_cast<int>(EventType::LevelPregressChanged) + 1;

// A subscriber: a method of an object. Two callbacks are equal when they name
// the same object and the same method.
class EventCallback {
 public:
  template <class C>
  EventCallback(C* target, void (C::*method)(const std::any&)) : target_(target) {
    static_assert(sizeof(method) <= sizeof(key_));
    std::memcpy(key_.data(), &method, sizeof(method));
    fn_ = [target, method](const std::any& data) { (target->*method)(data); };
  }
  // A free function or a lambda identified by `tag` (equal tags, equal callbacks).
  EventCallback(const void* target, uintptr_t tag, std::function<void(const std::any&)> fn)
      : target_(target), fn_(std::move(fn)) {
    std::memcpy(key_.data(), &tag, sizeof(tag));
  }
  bool operator==(const EventCallback& o) const { return target_ == o.target_ && key_ == o.key_; }
  void operator()(const std::any& data) const { fn_(data); }

 private:
  const void* target_;
  std::array<unsigned char, 2 * sizeof(void*)> key_{};
  std::function<void(const std::any&)> fn_;
};

class EventManager : public Singleton<EventManager> {
  RF_COMPONENT(EventManager)
 public:
  struct Event {
    EventType type;
    std::any data;
  };

  EventManager();
  void Awake() override;
  void Update() override;

  void Subscribe(EventType type, EventCallback action);
  void Unsubscribe(EventType type, const EventCallback& action);
  void Annouce(EventType type, std::any data = {});

  // For tests and tools.
  size_t QueuedCount() const { return events.size(); }
  size_t SubscriberCount(EventType type) const;

 private:
  void Dispatch();
  std::vector<std::vector<EventCallback>> actions;
  std::deque<Event> events;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::EventCallback;
using Velmar::EventManager;
using Velmar::EventType;
}  // namespace ringfall
