#pragma once
// How finely the 3D scene is drawn, as a fraction of the screen's own pixels
// (the interface is always drawn at the screen's pixels, so text stays sharp).
// A phone's screen has far more pixels than its GPU can fill at a steady rate:
// the scene starts at a cap and the scaler follows the measured frame time down
// to a floor and back up, one step at a time, with hysteresis so it settles.
//
//   RenderScaler scaler;
//   scaler.SetLimits(RenderScaleLimitsFor(1170, 2532, 3.0));  // a phone at 3 pixels a point
//   each frame: scaler.FrameTook(secondsSinceLastFrame); draw the scene at scaler.scale()
#include <array>
#include <optional>
#include <string_view>

namespace ringfall::platform {

struct RenderScaleLimits {
  float cap = 1.f;    // the finest scale tried
  float floor = 1.f;  // the coarsest scale the scaler goes down to
};

// The limits for a picture of width x height device pixels at `density` device
// pixels per point (CSS pixel): the cap draws at most 2 pixels a point and at
// most 1920 pixels along the long side; the floor is half the cap.
RenderScaleLimits RenderScaleLimitsFor(int width, int height, double density);

// "auto" -> 0 (adaptive); a number in [0.25, 1] -> that scale; nullopt otherwise.
std::optional<float> ParseRenderScale(std::string_view text);

class RenderScaler {
 public:
  static constexpr int kSteps = 6;  // scales from the cap to the floor, evenly spaced by ratio
  static constexpr double kBudget = 1.0 / 60.0;

  RenderScaler();

  // Keeps the current step when the limits do not change.
  void SetLimits(RenderScaleLimits limits);
  // > 0: always this scale (clamped to [0.25, 1]), no adapting; 0: adaptive.
  void SetFixed(float scale) { fixed_ = scale; }
  bool adaptive() const { return fixed_ <= 0.f; }

  // The wall time from the previous shown frame to this one. Gaps over a second
  // (a hidden tab, a dragged window) say nothing about drawing and are skipped.
  void FrameTook(double seconds);

  float scale() const;
  int step() const { return step_; }  // 0 is the cap
  const RenderScaleLimits& limits() const { return limits_; }

 private:
  void Decide(double averageFrame, double windowSeconds);

  RenderScaleLimits limits_;
  float fixed_ = 0.f;
  int step_ = 0;
  // The window of frames the next decision looks at.
  double windowSeconds_ = 0.0;
  int windowFrames_ = 0;
  // Time spent with room to spare at this step, and how long that must last
  // before each finer step is tried again (doubled each time it proves too slow).
  double roomSeconds_ = 0.0;
  std::array<double, kSteps> holdBeforeUp_{};  // [i]: the wait at step i + 1 before step i
  bool cameUp_ = false;                        // the last move was to a finer step
};

}  // namespace ringfall::platform
