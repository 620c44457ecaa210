#include "services/LocalDependencyCheck.h"

#include <chrono>

namespace ringfall::services {

LocalDependencyCheck::LocalDependencyCheck(platform::MainThreadPoster poster, DependencyStatus status,
                                           float delaySeconds)
    : poster_(std::move(poster)), status_(status), delay_(delaySeconds) {}

LocalDependencyCheck::~LocalDependencyCheck() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void LocalDependencyCheck::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
  auto wait = std::chrono::duration<float>(delay_ > 0.f ? delay_ : 0.f);
  threads_.emplace_back([this, wait, continuation = std::move(continuation)]() mutable {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (wake_.wait_for(lock, wait, [this] { return stopping_; })) return;
    }
    DependencyStatus status = status_;
    poster_.Post([continuation = std::move(continuation), status] {
      if (continuation) continuation(status);
    });
  });
}

}  // namespace ringfall::services
