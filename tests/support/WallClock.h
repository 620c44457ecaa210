#pragma once
// Waiting on the wall clock for work done on another thread: a download, a
// video's decoder, a loopback server's answer. The browser build has no other
// threads, so a test that waits this way runs natively only (tests/CMakeLists.txt).
#include <climits>
#include <functional>

#include "support/EngineFixture.h"

namespace ringfall::testing {

// Steps `engine` until `done` holds or `seconds` of wall-clock time pass; true if it held.
inline bool TickUntil(platform::Engine& engine, const std::function<bool()>& done, double seconds = 10.0) {
  return FramesUntil(engine, done, INT_MAX, seconds) >= 0;
}

}  // namespace ringfall::testing
