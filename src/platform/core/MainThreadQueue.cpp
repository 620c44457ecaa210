/*
 * Posted functions collect in a mutex-guarded deque, in a state block that the queue shares with
 * its posters, so a poster can outlive the queue. An end-of-frame hook takes the whole deque under
 * the lock and runs it unlocked. Destruction unhooks the queue, closes the state and discards what
 * is left.
 */
#include "platform/core/MainThreadQueue.h"

#include <deque>
#include <exception>
#include <mutex>
#include <string>

#include "platform/log/Debug.h"

namespace ringfall::platform {

namespace detail {
struct MainThreadQueueState {
  std::mutex mutex;
  std::deque<std::function<void()>> items;
  bool closed = false;
};
}  // namespace detail

bool MainThreadPoster::Post(std::function<void()> fn) const {
  if (!state_ || !fn) return false;
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Read under the lock the destructor holds while it sets this flag, so nothing can be added
  // after its final swap.
  if (state_->closed) return false;
  state_->items.push_back(std::move(fn));
  return true;
}

MainThreadQueue::MainThreadQueue(Engine& engine)
    : engine_(engine), state_(std::make_shared<detail::MainThreadQueueState>()) {
  hook_ = engine_.AddEndOfFrameHook([this] { Drain(); });
}

MainThreadQueue::~MainThreadQueue() {
  engine_.RemoveHook(hook_);
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->closed = true;
    dropped.swap(state_->items);
  }
  // `dropped` goes out of scope here, outside the lock: a continuation's captures
  // may post again while they are destroyed.
}

MainThreadQueue& MainThreadQueue::Of(Engine& engine) {
  if (auto* q = engine.FindModule<MainThreadQueue>()) return *q;
  // The constructor is private, so std::make_unique could not call it.
  return engine.SetModule(std::unique_ptr<MainThreadQueue>(new MainThreadQueue(engine)));
}

size_t MainThreadQueue::Pending() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->items.size();
}

void MainThreadQueue::Drain() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    batch.swap(state_->items);
  }
  // The mutex is free again here; it is not recursive, so a continuation that posts would
  // otherwise deadlock.
  for (auto& fn : batch) {
    try {
      fn();
    } catch (const std::exception& e) {
      Debug::LogError(std::string("A main-thread continuation failed: ") + e.what());
    } catch (...) {
      Debug::LogError("A main-thread continuation failed");
    }
  }
}

}  // namespace ringfall::platform
