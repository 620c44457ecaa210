// Feeds arbitrary bytes to the replay reader. Nothing may crash, leak or hang,
// and whatever it accepts must write back to a file that reads the same.
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/replay/Replay.h"

namespace {

using namespace ringfall::platform;

void Require(bool ok) {
  if (!ok) std::abort();
}

bool SameEvents(const ReplayFrame& a, const ReplayFrame& b) {
  if (a.events.size() != b.events.size()) return false;
  for (size_t i = 0; i < a.events.size(); ++i) {
    const InputEvent &x = a.events[i], &y = b.events[i];
    if (x.kind != y.kind || x.finger != y.finger || !(x.position == y.position) || x.key != y.key ||
        x.width != y.width || x.height != y.height)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Replay replay;
  ReplayReadResult r = ParseReplay(std::string(reinterpret_cast<const char*>(data), size), replay);
  if (r.status != ReplayReadStatus::Ok) {
    Require(!r.message.empty());
    return 0;
  }
  // Accepted: every frame time is usable and every mark points into the frames.
  for (const ReplayFrame& f : replay.frames) Require(f.deltaTime >= 0 && f.deltaTime <= 60);
  for (const ReplayMark& m : replay.marks)
    Require(m.frame >= 0 && static_cast<size_t>(m.frame) <= replay.frames.size());

  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fuzz-replay-" + std::to_string(getpid()) + ".replay");
  std::string error;
  replay.complete = true;
  Require(WriteReplayFile(replay, file, error));
  Replay back;
  Require(ReadReplayFile(file, back).status == ReplayReadStatus::Ok);
  Require(back.complete && back.frames.size() == replay.frames.size() && back.marks.size() == replay.marks.size());
  Require(back.start.buildId == replay.start.buildId && back.start.values == replay.start.values &&
          back.start.files == replay.start.files);
  for (size_t i = 0; i < back.frames.size(); ++i)
    Require(back.frames[i].deltaTime == replay.frames[i].deltaTime && back.frames[i].check == replay.frames[i].check &&
            SameEvents(back.frames[i], replay.frames[i]));
  return 0;
}
