/*
 * Loads two lesson states at Awake and writes each change straight to PlayerPrefs. States only
 * move forward after loading, so a repeated call returns before writing.
 */
#include "player/Hints.h"

#include "platform/io/KeyValueStore.h"
#include "player/Profile.h"

namespace ringfall {

using platform::PlayerPrefs;

void Hints::Awake() {
  const Profile* profile = Profile::Instance();
  const bool playedBefore = profile && profile->Level() > 1;
  // A stored 0 still beats the guess from the level, and the guess itself is not stored.
  holdLearned = PlayerPrefs::HasKey(HINT_HOLD_TO_SMASH) ? PlayerPrefs::GetInt(HINT_HOLD_TO_SMASH) > 0 : playedBefore;
  const int stored = PlayerPrefs::GetInt(HINT_AVOID_THE_DARK, kNotYet);
  // A stray stored number such as 7 counts as not yet, so the hint can still be owed.
  dark = stored == kOwed || stored == kLearned ? stored : kNotYet;
}

void Hints::LearnHold() {
  if (holdLearned) return;
  holdLearned = true;
  PlayerPrefs::SetInt(HINT_HOLD_TO_SMASH, 1);
}

void Hints::OweDark() {
  if (dark != kNotYet) return;
  dark = kOwed;
  PlayerPrefs::SetInt(HINT_AVOID_THE_DARK, kOwed);
}

void Hints::LearnDark() {
  if (dark == kLearned) return;
  dark = kLearned;
  PlayerPrefs::SetInt(HINT_AVOID_THE_DARK, kLearned);
}

Hints::Lesson Hints::Next() const {
  if (dark == kOwed) return Lesson::AvoidTheDark;
  if (!holdLearned) return Lesson::HoldToSmash;
  return Lesson::None;
}

}  // namespace ringfall
