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
// A step down is judged on two windows after one passed over, and kept when its
// frames are at least 4% shorter; one that is not waits 4 s before it is tried
// again, then 8, up to a minute.
constexpr int kSettleWindows = 1, kTrialWindows = 2;
constexpr double kPays = 0.04;
constexpr double kFirstDownHold = 4.0, kLongestDownHold = 64.0;
}  // namespace

RenderScaleLimits RenderScaleLimitsFor(int width, int height, double density) {
  if (!(density > 0.0)) density = 1.0;
  double longSide = std::max({width, height, 1});
  double cap = std::min({1.0, kMaxPixelsPerPoint / density, kMaxLongSide / longSide});
  cap = std::max(cap, static_cast<double>(kMinScale));
  return {static_cast<float>(cap), static_cast<float>(std::max(cap * 0.5, static_cast<double>(kMinScale))),
          kMaxPixelsPerPoint / density >= 1.0};
}

std::optional<float> ParseRenderScale(std::string_view text) {
  if (text == "auto") return 0.f;
  std::string s(text);
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v) || v < kMinScale || v > 1.f) return std::nullopt;
  return v;
}

RenderScaler::RenderScaler() { Reset(); }

void RenderScaler::Reset() {
  step_ = 0;
  roomSeconds_ = windowSeconds_ = lastAverage_ = 0.0;
  windowFrames_ = settle_ = 0;
  cameUp_ = ownPixelsTried_ = false;
  trial_ = {};
  holdBeforeUp_.fill(kFirstHold);
  downHold_.fill(kFirstDownHold);
  downAfter_.fill(0.0);
}

void RenderScaler::SetLimits(RenderScaleLimits limits) {
  limits.cap = std::clamp(limits.cap, kMinScale, 1.f);
  limits.floor = std::clamp(limits.floor, kMinScale, limits.cap);
  if (limits.cap == limits_.cap && limits.floor == limits_.floor && limits.ownPixels == limits_.ownPixels) return;
  limits_ = limits;
  Reset();
}

float RenderScaler::scale() const {
  if (fixed_ > 0.f) return std::clamp(fixed_, kMinScale, 1.f);
  if (step_ < 0) return 1.f;
  if (step_ == 0 || limits_.floor >= limits_.cap) return limits_.cap;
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
  clock_ += seconds;
  windowSeconds_ += seconds;
  ++windowFrames_;
  if (windowSeconds_ < kWindowSeconds || windowFrames_ < kWindowFrames) return;
  Decide(windowSeconds_, windowFrames_);
  windowSeconds_ = 0.0;
  windowFrames_ = 0;
}

void RenderScaler::MoveTo(int step) {
  step_ = step;
  roomSeconds_ = lastAverage_ = 0.0;
  // The first frames at a new scale make its pictures and fill cold caches.
  settle_ = kSettleWindows;
}

// Adds a window to the step down on trial, and gives the verdict once it has enough.
void RenderScaler::Judge(double windowSeconds, int windowFrames) {
  trial_.seconds += windowSeconds;
  trial_.frames += windowFrames;
  if (++trial_.windows < kTrialWindows) return;
  trial_.on = false;
  const double at = trial_.seconds / trial_.frames;
  if (at <= trial_.before * (1.0 - kPays)) {
    downHold_[At(trial_.from)] = kFirstDownHold;
    lastAverage_ = at;
    return;
  }
  // No shorter: back to the finer step, and this step down waits, longer each time.
  double& hold = downHold_[At(trial_.from)];
  downAfter_[At(trial_.from)] = clock_ + hold;
  hold = std::min(kLongestDownHold, hold * 2);
  MoveTo(trial_.from);
}

void RenderScaler::Decide(double windowSeconds, int windowFrames) {
  if (settle_ > 0) {
    --settle_;
    return;
  }
  if (trial_.on) {
    Judge(windowSeconds, windowFrames);
    return;
  }
  const double averageFrame = windowSeconds / windowFrames;
  // The frame at this step, as a step down from here is judged against: two windows.
  const double here = lastAverage_ > 0.0 ? (lastAverage_ + averageFrame) / 2 : averageFrame;
  lastAverage_ = averageFrame;
  if (averageFrame > kBudget * kSlow) {
    roomSeconds_ = 0.0;
    if (step_ == 0 && top() < 0 && !ownPixelsTried_) {
      // The cap has not yet been measured against the screen's own pixels: the
      // coming step down to it is on trial like any other.
      ownPixelsTried_ = true;
      cameUp_ = false;
      MoveTo(-1);
      return;
    }
    const bool coarsest = step_ + 1 >= kSteps || (step_ >= 0 && limits_.floor >= limits_.cap);
    if (coarsest || clock_ < downAfter_[At(step_)]) return;
    // A finer step just tried that does not hold: wait twice as long before the next try.
    if (cameUp_ && step_ >= 0) {
      auto& hold = holdBeforeUp_[static_cast<size_t>(step_)];
      hold = std::min(kLongestHold, hold * 2);
    }
    cameUp_ = false;
    trial_ = {true, step_, here, 0.0, 0, 0};
    MoveTo(step_ + 1);
    return;
  }
  if (averageFrame > kBudget * kRoom || step_ <= 0) {
    roomSeconds_ = 0.0;
    return;
  }
  roomSeconds_ += windowSeconds;
  if (roomSeconds_ >= holdBeforeUp_[static_cast<size_t>(step_ - 1)]) {
    MoveTo(step_ - 1);
    cameUp_ = true;
  }
}

}  // namespace ringfall::platform
