#pragma once
// Calls into a service that may throw (an SDK's binding): a failure is written to
// the error log with `what` and never reaches the game.
#include <exception>
#include <string>

#include "platform/log/Debug.h"

namespace ringfall::services {

// True when `call` returned normally.
template <class F>
bool Guarded(const char* what, F&& call) {
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    platform::Debug::LogError(std::string(what) + " failed: " + e.what());
  } catch (...) {
    platform::Debug::LogError(std::string(what) + " failed");
  }
  return false;
}

}  // namespace ringfall::services
