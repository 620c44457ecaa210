/*
 * Chooses the scale of the 3D scene from the screen's size and from measured frame times.
 * FrameTook gathers frames into a window and passes their average to Decide, which moves step_
 * towards the floor or back to the cap; scale() turns the step into a factor.
 */
#include "platform/render/RenderScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace ringfall::platform {

namespace {
constexpr float kMinScale = 0.25f;
constexpr double kMaxPixelsPerPoint = 2.0;
constexpr double kMaxLongSide = 1920.0;
// A decision looks at a quarter of a second of frames, and at least six of them.
constexpr double kWindowSeconds = 0.25;
constexpr int kWindowFrames = 6;
// Frames this much over the budget are too slow; this close to it leave room.
constexpr double kSlow = 1.2, kRoom = 1.06;
constexpr double kFirstHold = 2.0, kLongestHold = 32.0;
}  // namespace

RenderScaleLimits RenderScaleLimitsFor(int width, int height, double density) {
  // Written as a negated comparison so that NaN is replaced too, along with zero and negative
  // densities.
  if (!(density > 0.0)) density = 1.0;
  double longSide = std::max({width, height, 1});
  // For 1170 x 2532 at density 3 the candidates are 1, 0.667 and 0.758, so the cap is 0.667 and
  // the floor 0.333.
  double cap = std::min({1.0, kMaxPixelsPerPoint / density, kMaxLongSide / longSide});
  cap = std::max(cap, static_cast<double>(kMinScale));
  return {static_cast<float>(cap), static_cast<float>(std::max(cap * 0.5, static_cast<double>(kMinScale)))};
}

std::optional<float> ParseRenderScale(std::string_view text) {
  if (text == "auto") return 0.f;
  std::string s(text);
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v) || v < kMinScale || v > 1.f) return std::nullopt;
  return v;
}

RenderScaler::RenderScaler() { holdBeforeUp_.fill(kFirstHold); }

void RenderScaler::SetLimits(RenderScaleLimits limits) {
  limits.cap = std::clamp(limits.cap, kMinScale, 1.f);
  limits.floor = std::clamp(limits.floor, kMinScale, limits.cap);
  if (limits.cap == limits_.cap && limits.floor == limits_.floor) return;
  limits_ = limits;
  step_ = 0;
  roomSeconds_ = windowSeconds_ = 0.0;
  windowFrames_ = 0;
  cameUp_ = false;
  holdBeforeUp_.fill(kFirstHold);
}

float RenderScaler::scale() const {
  if (fixed_ > 0.f) return std::clamp(fixed_, kMinScale, 1.f);
  if (step_ == 0 || limits_.floor >= limits_.cap) return limits_.cap;
  // With a cap of 1 and a floor of 0.5, step 1 gives 0.5^(1/5), about 0.87, and step 5 gives
  // exactly the floor's ratio.
  double t = static_cast<double>(step_) / (kSteps - 1);
  return static_cast<float>(limits_.cap * std::pow(static_cast<double>(limits_.floor / limits_.cap), t));
}

void RenderScaler::FrameTook(double seconds) {
  if (!adaptive() || !(seconds > 0.0)) return;
  if (seconds > 1.0) {
    windowSeconds_ = 0.0;
    windowFrames_ = 0;
    return;
  }
  windowSeconds_ += seconds;
  ++windowFrames_;
  if (windowSeconds_ < kWindowSeconds || windowFrames_ < kWindowFrames) return;
  Decide(windowSeconds_ / windowFrames_, windowSeconds_);
  windowSeconds_ = 0.0;
  windowFrames_ = 0;
}

void RenderScaler::Decide(double averageFrame, double windowSeconds) {
  // At a budget of 16.7 ms, averages above 20 ms step down and those up to about 17.7 ms count as
  // room; the band between them changes no step but restarts the room timer.
  if (averageFrame > kBudget * kSlow) {
    roomSeconds_ = 0.0;
    if (step_ + 1 >= kSteps || limits_.floor >= limits_.cap) return;
    // A finer step just tried that does not hold: wait twice as long before the next try.
    auto& hold = holdBeforeUp_[static_cast<size_t>(step_)];
    // The wait belongs to the step being left. If step 2, just reached from 3, is too slow,
    // holdBeforeUp_[2] goes from 2 to 4 seconds, and at step 3 the test below reads that same
    // entry.
    if (cameUp_) hold = std::min(kLongestHold, hold * 2);
    cameUp_ = false;
    ++step_;
    return;
  }
  if (averageFrame > kBudget * kRoom || step_ == 0) {
    roomSeconds_ = 0.0;
    return;
  }
  roomSeconds_ += windowSeconds;
  if (roomSeconds_ >= holdBeforeUp_[static_cast<size_t>(step_ - 1)]) {
    --step_;
    cameUp_ = true;
    roomSeconds_ = 0.0;
  }
}

}  // namespace ringfall::platform
