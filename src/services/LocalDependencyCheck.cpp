#include "services/LocalDependencyCheck.h"

namespace ringfall::services {

LocalDependencyCheck::LocalDependencyCheck(platform::Engine& engine, DependencyStatus status, float delaySeconds)
    : engine_(engine), status_(status), delay_(delaySeconds) {}

void LocalDependencyCheck::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
  std::weak_ptr<int> alive = life_;
  DependencyStatus status = status_;
  // Never answers inside the call: at the earliest in this frame's timed steps.
  engine_.Invoke(
      nullptr, delay_ > 0.f ? delay_ : 0.f,
      [alive, status, continuation = std::move(continuation)] {
        if (!alive.expired() && continuation) continuation(status);
      },
      true);
}

}  // namespace ringfall::services
