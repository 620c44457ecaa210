#pragma once
// Hands work from other threads to the main loop. Any thread may post a
// continuation; the engine runs the ones posted so far once per frame, at the end
// of the frame, on the main thread, in the order they were posted.
#include <functional>
#include <memory>

#include "platform/core/Engine.h"

namespace ringfall::platform {

namespace detail {
struct MainThreadQueueState;
}

// A copyable, thread-safe way to post to one engine's queue. Posting after that
// engine is gone does nothing (and answers false): the continuation is dropped.
class MainThreadPoster {
 public:
  MainThreadPoster() = default;
  bool Post(std::function<void()> fn) const;
  bool Valid() const { return static_cast<bool>(state_); }

 private:
  friend class MainThreadQueue;
  explicit MainThreadPoster(std::shared_ptr<detail::MainThreadQueueState> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::MainThreadQueueState> state_;
};

class MainThreadQueue final : public EngineModule {
 public:
  // The queue of `engine`, made on first use (main thread).
  static MainThreadQueue& Of(Engine& engine);
  static MainThreadQueue& Current() { return Of(Engine::Current()); }

  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;
  ~MainThreadQueue() override;

  // Thread-safe.
  void Post(std::function<void()> fn) const { Poster().Post(std::move(fn)); }
  MainThreadPoster Poster() const { return MainThreadPoster(state_); }
  size_t Pending() const;

  // Runs what was posted before this call; what those continuations post waits
  // for the next frame. A continuation that throws is logged as an error and the
  // rest still run. Main thread only; the engine calls it every frame.
  void Drain();

 private:
  explicit MainThreadQueue(Engine& engine);
  Engine& engine_;
  std::shared_ptr<detail::MainThreadQueueState> state_;
  int hook_ = 0;
};

}  // namespace ringfall::platform
