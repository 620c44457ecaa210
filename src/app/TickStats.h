#pragma once
// The time of every frame (engine tick) of a run, for --stats: when the home
// screen first showed (in real time since the program started), then the mean
// tick, the longest tick after that and how many took longer than a frame at 60
// frames a second (16.7 ms), when the game would stutter.
//
// What a tick costs is its processor time on the main thread, but that clock is a
// system call (some 0.4 us, against the 20 ns of the steady clock): read twice a
// tick it took a fifth of a headless run. So every tick is timed on the steady
// clock, and the processor clock is read only every kProcessorEvery ticks and at
// the end of any tick that could change the figures (longer in real time than the
// longest so far or than a frame). Such a tick counts the lesser of its real time
// and the processor time since the clock's last read: a tick the machine took the
// processor away from in the middle does not look long (it may count the work of
// the short ticks since the last read as well, fewer than kProcessorEvery of some
// microseconds each), and one that waited (on the drawing, on a file) counts only
// the work it did. The mean is the processor time from the home screen to the
// clock's last read, over the ticks in between.
namespace ringfall::app {

class TickStats {
 public:
  static constexpr double kFrameBudgetMs = 1000.0 / 60.0;
  // Ticks between two reads of the processor clock when none stands out.
  static constexpr int kProcessorEvery = 64;

  // Where the figures come from; tests put their own in.
  struct Sources {
    double (*realMs)();       // a steady clock: ms since the program started
    double (*processorMs)();  // the processor time the main thread has used, ms
    bool (*homeShown)();      // the home screen is on the screen
  };
  static Sources System();

  explicit TickStats(Sources sources = System()) : sources_(sources) {}

  // Around every tick.
  void Begin();
  void End(int frame);
  // "ringfall: home shown ...; ... mean ..., longest ...; N ticks over 16.7 ms".
  void Print() const;

  bool HomeShown() const { return homeFrame_ >= 0; }
  double LongestMs() const { return longestMs_; }
  int LongestFrame() const { return longestFrame_; }
  int OverBudget() const { return overBudget_; }
  long long Ticks() const { return ticks_; }
  // The processor time per tick since the home screen; 0 before the first read.
  double MeanMs() const;

 private:
  // Reads the processor clock: the ms used since the last read.
  double ProcessorSinceLastRead();

  Sources sources_;
  double tickStart_ = 0;  // real time, ms
  int homeFrame_ = -1;
  double homeMs_ = 0;  // since the program started
  double longestMs_ = 0;
  int longestFrame_ = -1;
  int overBudget_ = 0;
  long long ticks_ = 0;
  int sinceRead_ = 0;          // ticks since the processor clock was last read
  double processorAtHome_ = 0;  // ms
  double processorRead_ = 0;    // ms, at the last read
  long long ticksAtRead_ = 0;  // ticks counted by then
};

}  // namespace ringfall::app
