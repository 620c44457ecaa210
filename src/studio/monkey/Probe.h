#pragma once
// The soak's probe, every 10 to 40 seconds: back, then a tap in the middle, over
// and over until the game is in play again (or a level further on). A probe
// that takes too many rounds has found a dead end, and breaks the run. A studio
// build's tuning panel lies above every screen and is no way into play: the
// probe taps beside it.
#include "studio/monkey/Soak.h"

namespace ringfall::platform {
class GameObject;
}

namespace ringfall::studio::detail {

// `wanted`, or the nearest point to it up or down its column of the
// `height`-pixel screen that a touch would not find `panel` at.
platform::Vector2 ClearOf(const platform::GameObject* panel, platform::Vector2 wanted, int height);

class Touches;

class Probe {
 public:
  Probe(Soak& soak, Touches& touches) : soak_(soak), touches_(touches) {}

  // Before the first frame of a run of `frames`: when the first probe starts
  // (within the first third, so that a short run has one too).
  void Schedule(long frames);
  // A new launch stops the probe under way.
  void OnLaunch() { running_ = false; }
  // Starts a probe, when one is due; true if it did.
  bool StartWhenDue();
  // After a frame: ends the probe under way once the game is back in play, or
  // plans its next round.
  void Step();

 private:
  void Round();
  platform::Vector2 TapPoint() const;
  bool InPlay();

  Soak& soak_;
  Touches& touches_;
  long next_ = 0;  // the frame the next probe starts
  bool running_ = false;
  int frames_ = 0, round_ = 0, level_ = 0;
};

}  // namespace ringfall::studio::detail
