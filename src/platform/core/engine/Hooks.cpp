// Fixed-step and end-of-frame hooks, and the fixed steps a frame takes.
#include "platform/core/Engine.h"

namespace ringfall::platform {

namespace {
constexpr int kMaxPhysicsStepsPerFrame = 16;  // keeps a long hitch from spiralling
static_assert(kMaxPhysicsStepsPerFrame * Engine::kFixedDeltaTime >= kMaxFrameTime,
              "the longest frame's physics fits in one frame's steps");
}  // namespace

// -- hooks and the fixed step --

int Engine::AddFixedStepHook(std::function<void(float)> fn) {
  int id = nextListenerId_++;
  fixedHooks_.emplace_back(id, std::move(fn));
  return id;
}

int Engine::AddEndOfFrameHook(std::function<void()> fn) {
  int id = nextListenerId_++;
  endOfFrameHooks_.emplace_back(id, std::move(fn));
  return id;
}

void Engine::RemoveHook(int id) {
  std::erase_if(fixedHooks_, [&](auto& p) { return p.first == id; });
  std::erase_if(endOfFrameHooks_, [&](auto& p) { return p.first == id; });
}

void Engine::StepPhysics() {
  physicsAccumulator_ += deltaTime_;
  int steps = 0;
  while (physicsAccumulator_ >= kFixedDeltaTime - 1e-7 && steps < kMaxPhysicsStepsPerFrame) {
    physicsAccumulator_ -= kFixedDeltaTime;
    ++steps;
    // clang before 16 cannot capture a structured binding: name the hook.
    for (auto& hook : fixedHooks_) Guarded("a fixed step", nullptr, [&] { hook.second(kFixedDeltaTime); });
  }
  if (steps == kMaxPhysicsStepsPerFrame) physicsAccumulator_ = 0;
}

}  // namespace ringfall::platform
