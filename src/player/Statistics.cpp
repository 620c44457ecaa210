/*
 * Loads three counters from the key-value store on waking, then changes field and store together,
 * so Awake must run before scores are offered or wins counted.
 */
#include "player/Statistics.h"

#include "platform/io/KeyValueStore.h"
#include "platform/math/Math.h"

namespace ringfall {

using platform::PlayerPrefs;

void Statistics::Awake() {
  ratingRequestShown = PlayerPrefs::GetInt(RATING_REQUEST_SHOWN, 0) > 0;
  playCount = PlayerPrefs::GetInt(PLAY_COUNT, 0);
  bestScore = PlayerPrefs::GetInt(BEST_SCORE, 0);
}

void Statistics::OfferScore(int score) {
  // An equal score writes nothing.
  if (score <= bestScore) return;
  bestScore = score;
  PlayerPrefs::SetInt(BEST_SCORE, score);
}

void Statistics::SetRatingRequestShown(bool shown) {
  ratingRequestShown = shown;
  PlayerPrefs::SetInt(RATING_REQUEST_SHOWN, shown ? 1 : 0);
}

void Statistics::SetPlayCount(int count) {
  playCount = count;
  PlayerPrefs::SetInt(PLAY_COUNT, count);
}

void Statistics::CountLevelWon() { SetPlayCount(platform::Mathf::SaturatingAdd(playCount, 1)); }

void Statistics::LevelWon(int score) {
  // Must stay in scope across both calls, which write to the store separately.
  PlayerPrefs::Batch together;
  CountLevelWon();
  OfferScore(score);
}

}  // namespace ringfall
