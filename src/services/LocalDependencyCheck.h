#pragma once
// The service platform's dependency check on this build: it answers on a thread
// of its own after a short delay, and hands the answer to the main loop.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/MainThreadQueue.h"
#include "services/ServiceInterfaces.h"

namespace ringfall::services {

class LocalDependencyCheck final : public DependencyCheck {
 public:
  // `status` is what every check answers (Available unless started with
  // `--services unavailable`).
  LocalDependencyCheck(platform::MainThreadPoster poster, DependencyStatus status, float delaySeconds);
  // Stops the checks still waiting (their continuations never run) and joins them.
  ~LocalDependencyCheck() override;
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) override;

 private:
  platform::MainThreadPoster poster_;
  DependencyStatus status_;
  float delay_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ringfall::services
