#pragma once
// What must hold in the shell after every frame of the soak, and the first one
// that does not, into the report: a touch lands on the screen (or overlay) on
// top and on nothing below it; the lists of visible screens and popups hold live
// entries, each once, only the top popup shown; one gameplay screen, none only
// while it reloads; no closed screen left shown; and progress only goes forward:
// the level, the skins owned, the coins (unless spent), and no more rewards than
// videos played to their end; and every number a screen shows that the game
// keeps agrees with it (studio/monkey/ShownNumbers.h).
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

#include "studio/monkey/Soak.h"

namespace ringfall::studio::detail {

class AdSwitcher;

class Invariants {
 public:
  Invariants(Soak& soak, const AdSwitcher& ads) : soak_(soak), ads_(ads) {}

  // A new launch: its screens are watched afresh (the progress goes on).
  void OnLaunch();
  // Whether a finger going down at `p` lands where it must; breaks the run if not.
  bool TouchReachesTheTop(platform::Vector2 p);
  // After a frame: the screens' lists, the gameplay screen, the progress.
  void Check();

 private:
  void CheckProgress();

  Soak& soak_;
  const AdSwitcher& ads_;
  // The screens.
  bool seenGameplay_ = false;
  int noGameplay_ = 0;                       // frames without a gameplay screen
  std::unordered_map<uint64_t, int> stray_;  // frames each closed screen has still been shown
  std::string wrong_;                        // the number shown wrong, and for how many frames
  int wrongFrames_ = 0;
  // Progress.
  int level_ = 0, coins_ = 0, videoSkins_ = 0;
  std::set<std::string> owned_;
  int grants_ = 0;
  uint64_t lastGameplay_ = 0;
  bool wasLost_ = false;
};

}  // namespace ringfall::studio::detail
