#pragma once
// How finely the 3D scene is drawn, as a fraction of the screen's own pixels
// (the interface is always drawn at the screen's pixels, so text stays sharp).
// A phone's screen has far more pixels than its GPU can fill at a steady rate:
// the scene starts at a cap and the scaler follows the measured frame time down
// to a floor and back up, one step at a time, with hysteresis so it settles.
// A coarser scene is not always a shorter frame (a software renderer pays more
// for stretching the scene than it saves drawing it; a browser may spend its
// frame on the page, not the scene): each step down is on trial, kept only when
// its frames are measurably shorter than those of the step it came from, and a
// step that does not pay is left alone for a while, longer each time. A cap
// below the screen's own pixels is judged the same way against them.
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
  // Whether the screen's own pixels may be tried above a cap under 1: yes when
  // the cap only keeps the long side short (a stretch may cost more than it
  // saves), no when it keeps a dense screen to 2 pixels a point.
  bool ownPixels = true;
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
  // The scaler's sense of time is the sum of these: it reads no clock itself.
  void FrameTook(double seconds);

  float scale() const;
  // 0 is the cap, kSteps - 1 the floor; -1 is the screen's own pixels, taken
  // when the cap is below them and does not shorten the frame.
  int step() const { return step_; }
  bool onTrial() const { return trial_.on; }  // a step down waits for its verdict
  const RenderScaleLimits& limits() const { return limits_; }

 private:
  void Reset();
  void Decide(double windowSeconds, int windowFrames);
  void MoveTo(int step);
  void Judge(double windowSeconds, int windowFrames);
  int top() const { return limits_.cap < 1.f && limits_.ownPixels ? -1 : 0; }
  static size_t At(int step) { return static_cast<size_t>(step + 1); }

  RenderScaleLimits limits_;
  float fixed_ = 0.f;
  int step_ = 0;
  double clock_ = 0.0;  // seconds of frames seen
  // The window of frames the next decision looks at.
  double windowSeconds_ = 0.0;
  int windowFrames_ = 0;
  int settle_ = 0;              // windows still to pass over after a move
  double lastAverage_ = 0.0;    // the previous window's frame at this step (0: none yet)
  bool ownPixelsTried_ = false;  // the cap has been measured against the screen's own pixels
  // A step down on trial: the frame at the step it left, and what it has measured so far.
  struct Trial {
    bool on = false;
    int from = 0;
    double before = 0.0, seconds = 0.0;
    int frames = 0, windows = 0;
  } trial_;
  // [At(i)]: how long the step down from step i is left alone after it did not
  // pay, and the time before which it is not tried again.
  std::array<double, kSteps + 1> downHold_{}, downAfter_{};
  // Time spent with room to spare at this step, and how long that must last
  // before each finer step is tried again (doubled each time it proves too slow).
  double roomSeconds_ = 0.0;
  std::array<double, kSteps> holdBeforeUp_{};  // [i]: the wait at step i + 1 before step i
  bool cameUp_ = false;                        // the last move was to a finer step
};

}  // namespace ringfall::platform
