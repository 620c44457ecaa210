/*
 * Prints the games done and the time since the bar was made. Repeated calls are cheap, as a count
 * already drawn, or a tenth already reported, prints nothing. The destructor ends a drawn bar's
 * line so that later output starts on a new one.
 */
#pragma once
// The report's progress on standard error: a bar redrawn in place on a terminal,
// a line every tenth of the games otherwise.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace ringfall::studio::detail {

class ProgressBar {
 public:
  explicit ProgressBar(bool on) : on_(on), tty_(isatty(2) != 0), start_(std::chrono::steady_clock::now()) {}
  ~ProgressBar() {
    if (on_ && tty_ && shown_) std::fprintf(stderr, "\n");
  }
  void Show(int done, int total) {
    if (!on_ || (done == lastDone_ && shown_)) return;
    lastDone_ = done;
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (tty_) {
      constexpr int kWidth = 40;
      // 30 of 120 games fill 30 * 40 / 120 = 10 places; a total of 0 fills the bar.
      int fill = total ? done * kWidth / total : kWidth;
      std::string bar(static_cast<size_t>(fill), '#');
      bar.resize(kWidth, '.');
      char left[48] = "";
      // The estimate divides by done, so it waits for the first game.
      if (done > 0 && done < total)
        std::snprintf(left, sizeof left, ", about %.0f s to go", secs / done * (total - done));
      std::fprintf(stderr, "\r[%s] %d/%d games, %.0f s%s   ", bar.c_str(), done, total, secs, left);
      shown_ = true;
    } else if (done * 10 / std::max(total, 1) > lastTenth_) {
      // With 120 games the first line comes at 12 done.
      lastTenth_ = done * 10 / std::max(total, 1);
      std::fprintf(stderr, "difficulty: %d/%d games, %.0f s\n", done, total, secs);
    }
    std::fflush(stderr);
  }

 private:
  bool on_, tty_;
  bool shown_ = false;
  int lastTenth_ = 0, lastDone_ = -1;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace ringfall::studio::detail
