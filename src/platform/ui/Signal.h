#pragma once
// A list of callbacks a UI control calls when something happens to it
// (a click, a new value). Listeners are called in the order they were added;
// a listener may add or remove listeners, which takes effect from the next call.
#include <functional>
#include <utility>
#include <vector>

namespace ringfall::platform {

template <class... Args>
class Signal {
 public:
  using Listener = std::function<void(Args...)>;

  Signal() = default;
  // A copied control starts with no listeners: callbacks capture the object
  // they were written for, and must not be called on behalf of a copy.
  Signal(const Signal&) {}
  Signal& operator=(const Signal&) { return *this; }

  // Returns an id for RemoveListener.
  int AddListener(Listener fn) {
    listeners_.push_back({nextId_, std::move(fn)});
    return nextId_++;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  void Invoke(Args... args) const {
    auto snapshot = listeners_;
    for (auto& [id, fn] : snapshot)
      if (fn) fn(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

}  // namespace ringfall::platform
