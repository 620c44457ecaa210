#pragma once
// The processor time of every frame (engine tick) of a run, for --stats: when
// the home screen first showed (in real time since the program started), the
// longest tick after that and how many took longer than a frame at 60 frames a
// second (16.7 ms), when the game would stutter. Ticks are timed on the main
// thread's own clock, so a busy machine that takes the processor away in the
// middle of one does not make it look long.
#include <chrono>

namespace ringfall::app {

class TickStats {
 public:
  static constexpr double kFrameBudgetMs = 1000.0 / 60.0;

  // Around every tick.
  void Begin();
  void End(int frame);
  // "ringfall: home shown ...; longest tick ...; N ticks over 16.7 ms".
  void Print() const;

  bool HomeShown() const { return homeFrame_ >= 0; }
  double LongestMs() const { return longestMs_; }
  int OverBudget() const { return overBudget_; }

 private:
  double tickStart_ = 0;  // ms of the main thread's processor time
  int homeFrame_ = -1;
  double homeMs_ = 0;  // since the program started
  double longestMs_ = 0;
  int longestFrame_ = -1;
  int overBudget_ = 0;
  long long ticks_ = 0;
  double totalMs_ = 0;
};

}  // namespace ringfall::app
