#pragma once
// Runs the real ringfall executable, for the end-to-end tests.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace ringfall::testing {

struct GameRun {
  int code;
  std::string out;
};

// Runs the game with `args`, standard error folded into the output.
inline GameRun RunGame(const std::string& args) {
  std::string cmd = std::string(RINGFALL_EXE) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  GameRun r{-1, {}};
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace ringfall::testing
