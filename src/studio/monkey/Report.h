#pragma once
// The soak's report as it fills: what the player sees on each frame (the screen
// or popup on top, the game's state, an ad, the splash), how often each was
// entered and for how many frames it stayed. The report's text is written by
// DescribeMonkey (studio/Monkey.h), beside these.
#include <string>

#include "studio/monkey/Soak.h"

namespace ringfall::studio::detail {

// What the player sees now, as the report names it ("screen: Home", "gameplay: in play", ...).
std::string ShownState(const Soak& soak);

class StateCounts {
 public:
  explicit StateCounts(Soak& soak) : soak_(soak) {}

  // A state entered, counted even when it lasts no frame.
  void Enter(const std::string& state);
  // A new launch: its first state is entered afresh.
  void OnLaunch() { last_.clear(); }
  // After a frame: counts the state shown, the loading shield and the app's pause.
  void Observe(bool appPaused);

 private:
  Soak& soak_;
  std::string last_;
};

}  // namespace ringfall::studio::detail
