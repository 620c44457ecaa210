#pragma once
// What the first-play hints have taught, kept in the key-value store beside the
// other settings (not in the save file): a hint is shown until its lesson is
// learned and never again after, across restarts.
//
// "HOLD TO SMASH" is learned by the first smash held for kHoldToLearn seconds.
// "AVOID THE DARK" is owed after the first death on a dark slice and learned by
// the first press, in an attempt it was shown in, that ends with the ball alive.
#include <string>

#include "foundation/Singleton.h"

namespace ringfall {

class Hints : public Singleton<Hints> {
  RF_COMPONENT(Hints)
 public:
  // 1 once learned (missing: 0).
  static inline const std::string HINT_HOLD_TO_SMASH = "HINT_HOLD_TO_SMASH";
  // 0 not needed yet, 1 owed (a death on a dark slice), 2 learned (missing: 0).
  static inline const std::string HINT_AVOID_THE_DARK = "HINT_AVOID_THE_DARK";
  static constexpr float kHoldToLearn = 0.5f;

  enum class Lesson { None, HoldToSmash, AvoidTheDark };

  // Reads the stored lessons. A player who has already won levels when the
  // hints first come (no key stored, the profile past level 1) knows to hold.
  void Awake() override;

  bool HoldLearned() const { return holdLearned; }
  void LearnHold();
  bool DarkOwed() const { return dark == kOwed; }
  bool DarkLearned() const { return dark == kLearned; }
  // A death on a dark slice: the next attempt's start shows the hint (once it is learned, nothing).
  void OweDark();
  void LearnDark();
  // The lesson an attempt starting now shows: the dark first, once owed.
  Lesson Next() const;

 private:
  static constexpr int kNotYet = 0, kOwed = 1, kLearned = 2;
  bool holdLearned = false;
  int dark = kNotYet;
};

}  // namespace ringfall
