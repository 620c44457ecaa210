#pragma once
// A count with its noun as the command line's messages and reports print it:
// "1 attempt", "2 attempts", "0 attempts".
#include <string>

namespace ringfall::app {

inline std::string Counted(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace ringfall::app
