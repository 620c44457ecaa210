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

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
namespace {
// Without threads the check finishes on the first frame past its delay: it asks
// again from the main loop each frame until then.
void AnswerWhenDue(const platform::MainThreadPoster& poster, std::chrono::steady_clock::time_point due,
                   DependencyStatus status, std::function<void(DependencyStatus)> continuation) {
  poster.Post([poster, due, status, continuation = std::move(continuation)]() mutable {
    if (std::chrono::steady_clock::now() < due) {
      AnswerWhenDue(poster, due, status, std::move(continuation));
    } else if (continuation) {
      continuation(status);
    }
  });
}
}  // namespace

void LocalDependencyCheck::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
  auto due = std::chrono::steady_clock::now() +
             std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<float>(delay_));
  AnswerWhenDue(poster_, due, status_, std::move(continuation));
}
#else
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
#endif

}  // namespace ringfall::services
