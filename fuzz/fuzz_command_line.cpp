// Feeds arbitrary argument lists to the command line readers: the game's options
// (the window size among them) and the arguments of the designer's "ringfall
// tower" view (the tower it prints is fuzzed by tower_view). The input is the
// arguments separated by NUL bytes. Nothing may crash, leak or hang; what is
// accepted is in range, and a window size read back from its own text is the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "content/TowerView.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/log/Debug.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> args;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == '\0') {
      args.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  return args;
}

void CheckWindowSize(const std::string& text) {
  int w = 0, h = 0;
  if (!ringfall::platform::ParseWindowSize(text, w, h)) return;
  Require(w >= 64 && w <= 8192 && h >= 64 && h <= 8192);
  int w2 = 0, h2 = 0;
  Require(ringfall::platform::ParseWindowSize(std::to_string(w) + "x" + std::to_string(h), w2, h2));
  Require(w2 == w && h2 == h);
}

}  // namespace

// The readers' warnings about bad input would flood the fuzzer's output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ringfall::platform::Debug::SetConsoleLevel(ringfall::platform::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512) return 0;  // far longer than any command line a person types
  const std::vector<std::string> args = Split(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::string& a : args) CheckWindowSize(a);

  if (!args.empty() && args[0] == "tower") {
    const std::vector<std::string_view> views(args.begin(), args.end());
    std::string error;
    bool help = false;
    auto o = ringfall::ReadTowerViewArgs(views, error, help);
    if (!o) {
      Require(help || !error.empty());
      return 0;
    }
    Require(o->level >= 1 && o->level <= 1000000);
    return 0;
  }
  std::string error;
  auto cl = ringfall::app::ParseCommandLine(args, error);
  if (!cl) {
    Require(!error.empty());
    return 0;
  }
  Require(cl->frames >= -1 && cl->levels >= -1 && cl->levels != 0);
  Require(cl->windowWidth >= 64 && cl->windowWidth <= 8192 && cl->windowHeight >= 64 && cl->windowHeight <= 8192);
  Require(cl->screenshot.empty() || !cl->headless);
  (void)ringfall::app::ServiceOptionsFor(*cl);
  return 0;
}
