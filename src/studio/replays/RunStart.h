#pragma once
// What a run starts from: the profile and the tuning values, by name, written
// into a replay when it is recorded and set again before it is played.
#include <string>
#include <utility>
#include <vector>

#include "platform/replay/Replay.h"

namespace ringfall::studio::detail {

// The profile and the tuning now, in the same order for recording and playing.
std::vector<std::pair<std::string, std::string>> StartValues();
// Sets the tuning values a recording started from.
void ApplyTuning(const platform::ReplayStart& start);

}  // namespace ringfall::studio::detail
