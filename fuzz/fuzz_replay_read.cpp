// Feeds arbitrary bytes to the replay reader. Nothing may crash, leak or hang,
// and whatever it accepts must write back to a file that reads the same.
//
// Random bytes almost never carry right checksums, so every input is also read
// with the checksum of each of its records set right: that is how the readers
// of the records behind the checksums get fuzzed.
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

// The bytes with every whole record's checksum set right.
std::string Resealed(std::string bytes) {
  size_t pos = 10;  // magic and format
  while (bytes.size() >= pos + 9) {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[pos + 1 + i])) << (8 * i);
    if (bytes.size() - pos - 9 < length) break;
    uint32_t crc = ReplayRecordChecksum(static_cast<uint8_t>(bytes[pos]), bytes.data() + pos + 5, length);
    for (int i = 0; i < 4; ++i) bytes[pos + 5 + length + i] = static_cast<char>(crc >> (8 * i));
    pos += 9 + length;
  }
  return bytes;
}

void Check(const std::string& bytes) {
  Replay replay;
  ReplayReadResult r = ParseReplay(bytes, replay);
  if (r.status != ReplayReadStatus::Ok) {
    Require(!r.message.empty());
    return;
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  Check(Resealed(std::move(bytes)));
  return 0;
}
