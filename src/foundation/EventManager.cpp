/*
 * Queues announced events and delivers them later, so Annouce itself runs no callback. The
 * callback lists are indexed by the event type's number. An update takes one event off the front
 * of the queue, so three events announced together need three updates.
 */
#include "foundation/EventManager.h"

#include <exception>

namespace Velmar {

using ringfall::platform::Debug;

EventManager::EventManager() { actions.reserve(kEventTypeCount); }

void EventManager::Awake() {
  for (int i = 0; i < kEventTypeCount; ++i) actions.emplace_back();
}

void EventManager::Update() { Dispatch(); }

void EventManager::Subscribe(EventType type, EventCallback action) {
  auto idx = static_cast<size_t>(type);
  // A subscription may come before Awake has made the lists, so the table grows to reach this
  // type.
  if (idx >= actions.size()) actions.resize(idx + 1);
  auto& entry = actions[idx];
  for (auto& cb : entry)
    if (cb == action) return;  // never subscribed twice
  entry.push_back(std::move(action));
}

void EventManager::Unsubscribe(EventType type, const EventCallback& action) {
  auto idx = static_cast<size_t>(type);
  if (idx >= actions.size()) return;
  auto& entry = actions[idx];
  for (auto it = entry.rbegin(); it != entry.rend(); ++it) {
    if (*it == action) {
      // base() points one past the element a reverse iterator names, so step on first to erase the
      // match itself.
      entry.erase(std::next(it).base());
      return;
    }
  }
}

void EventManager::Annouce(EventType type, std::any data) { events.push_back(Event{type, std::move(data)}); }

size_t EventManager::SubscriberCount(EventType type) const {
  auto idx = static_cast<size_t>(type);
  return idx < actions.size() ? actions[idx].size() : 0;
}

void EventManager::Dispatch() {
  if (events.empty()) return;
  Event e = std::move(events.front());
  // Taken off before the calls, so an event whose callback throws is not delivered again; the
  // callbacks after the throwing one miss it.
  events.pop_front();
  auto idx = static_cast<size_t>(e.type);
  if (idx >= actions.size() || actions[idx].empty()) return;  // dropped
  // A callback may subscribe or unsubscribe: call over a copy of the list.
  auto callbacks = actions[idx];
  try {
    for (auto& cb : callbacks) cb(e.data);
  } catch (const std::exception& ex) {
    Debug::LogError(std::string("Event delivery failed: ") + ex.what());
  } catch (...) {
    Debug::LogError("Event delivery failed with an exception of an unknown type");
  }
}

}  // namespace Velmar
