#pragma once
// Play counters kept in the key-value store and written through on every change.
#include <string>

#include "foundation/Singleton.h"

namespace ringfall {

class Statistics : public Singleton<Statistics> {
  RF_COMPONENT(Statistics)
 public:
  static inline const std::string RATING_REQUEST_SHOWN = "RatingRequestShown";
  static inline const std::string PLAY_COUNT = "PlayCount";
  static inline const std::string BEST_SCORE = "BestScore";

  void Awake() override;

  // The rating popup has been shown once on this installation.
  bool RatingRequestShown() const { return ratingRequestShown; }
  void SetRatingRequestShown(bool shown);
  // Levels won so far.
  int PlayCount() const { return playCount; }
  void SetPlayCount(int count);
  // One more level won; the count stays at the top of the int range once there.
  void CountLevelWon();
  // The most rings a run has broken (the score's best); only ever rises.
  int BestScore() const { return bestScore; }
  void OfferScore(int score);
  // A level won, the run's score standing at `score`: the win is counted and the
  // score offered, both written in one save.
  void LevelWon(int score);

 private:
  int bestScore = 0;
  bool ratingRequestShown = false;
  int playCount = 0;
};

}  // namespace ringfall
