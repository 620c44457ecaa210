#pragma once
// What a run starts from: the profile and the tuning values, by name, written
// into a replay when it is recorded and set again before it is played.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/replay/Replay.h"

namespace ringfall::studio::detail {

// The profile and the tuning now, in the same order for recording and playing.
std::vector<std::pair<std::string, std::string>> StartValues();
// Sets the tuning values a recording started from.
void ApplyTuning(const platform::ReplayStart& start);
// The recording's day on the calendar, as long as it lives (a recording made
// before the day was kept: the device's own day).
class RecordedDay {
 public:
  explicit RecordedDay(const platform::ReplayStart& start);
  ~RecordedDay();
  RecordedDay(const RecordedDay&) = delete;
  RecordedDay& operator=(const RecordedDay&) = delete;

 private:
  bool set_ = false;
  std::function<int()> before_;
};

}  // namespace ringfall::studio::detail
