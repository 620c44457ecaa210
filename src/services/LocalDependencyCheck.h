#pragma once
// The service platform's dependency check on this build. It answers a short
// while after it is asked, on the engine's unscaled clock (so a headless run with
// a fixed frame time starts up in the same number of frames every time), from
// the main loop.
#include <memory>

#include "platform/core/Engine.h"
#include "services/ServiceInterfaces.h"

namespace ringfall::services {

class LocalDependencyCheck final : public DependencyCheck {
 public:
  // `status` is what every check answers (Available unless started with
  // `--services unavailable`).
  LocalDependencyCheck(platform::Engine& engine, DependencyStatus status, float delaySeconds);
  // Checks still waiting then never answer.
  ~LocalDependencyCheck() override = default;
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) override;

 private:
  platform::Engine& engine_;
  DependencyStatus status_;
  float delay_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace ringfall::services
