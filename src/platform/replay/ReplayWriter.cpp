// Writing a replay file as the run goes, and a whole replay at once.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/replay/Replay.h"
#include "platform/replay/detail/ReplayFormat.h"

namespace ringfall::platform {

using namespace detail::replay;

// ---- writing ----

// A writer let go of without Close did not see its run to the end: the file is
// left as a cut-short one (every frame kept, no end record).
ReplayWriter::~ReplayWriter() {
  if (!file_) return;
  WriteFrames();
  Abandon();
}

bool ReplayWriter::Open(const std::filesystem::path& path, const ReplayStart& start, std::string& error) {
  // A file still open from an earlier run gets its end record first, so one writer can serve
  // several files in turn.
  Close();
  file_ = std::fopen(path.string().c_str(), "wb");
  if (!file_) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  std::string head(kMagic, sizeof kMagic);
  PutU16(head, kReplayFormatVersion);
  std::fwrite(head.data(), 1, head.size(), file_);
  size_ = static_cast<long long>(head.size());
  std::string payload;
  PutString(payload, start.buildId);
  PutU32(payload, start.seed);
  PutU8(payload, start.smoothFrameTime ? 1 : 0);
  PutPairs(payload, start.values);
  PutPairs(payload, start.files);
  WriteRecord(kStart, payload);
  frames_ = 0;
  pendingCount_ = 0;
  pending_.clear();
  // A first frame whose deltaTime is not -1 counts as changed and carries its delta in full, since
  // the file holds no earlier one to repeat.
  lastDelta_ = -1;
  // WriteRecord has flushed by now, so a failure to store the header or the start record can
  // already show here.
  if (std::ferror(file_)) {
    error = "cannot write " + path.string();
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

void ReplayWriter::AddFrame(const ReplayFrame& frame) {
  if (!file_) return;
  const size_t events = frame.events.size();
  const bool newDelta = frame.deltaTime != lastDelta_;
  // One byte holds the new-delta flag in bit 0 and the event count above it: 3 events with a
  // changed delta give 3 * 2 + 1 = 7. A count of 127 or more stores 127 here and the rest as a
  // varint, so 130 events add a 3 and exactly 127 add a 0.
  PutU8(pending_, static_cast<uint8_t>((std::min<size_t>(events, 127) << 1) | (newDelta ? 1 : 0)));
  if (events >= 127) PutVarint(pending_, events - 127);
  if (newDelta) PutF64(pending_, frame.deltaTime);
  lastDelta_ = frame.deltaTime;
  PutU16(pending_, frame.check);
  for (const InputEvent& e : frame.events) PutEvent(pending_, e);
  ++pendingCount_;
  ++frames_;
  if (pendingCount_ >= kFramesPerBlock) WriteFrames();
}

void ReplayWriter::WriteFrames() {
  if (!file_ || pendingCount_ == 0) return;
  std::string payload;
  PutVarint(payload, static_cast<uint64_t>(pendingCount_));
  payload += pending_;
  WriteRecord(kFrames, payload);
  pending_.clear();
  pendingCount_ = 0;
}

void ReplayWriter::Mark(int frame, const std::string& digest) {
  if (!file_) return;
  // Frames waiting in pending_ go out first, so the mark lands in the file behind the frames added
  // before it.
  WriteFrames();
  std::string payload;
  // The varint is unsigned, so a negative frame is stored as 0 instead of a huge number.
  PutVarint(payload, static_cast<uint64_t>(std::max(0, frame)));
  PutString(payload, digest);
  WriteRecord(kMark, payload);
}

void ReplayWriter::Note(const ReplayNote& note) {
  if (!file_) return;
  WriteFrames();
  std::string payload;
  PutVarint(payload, static_cast<uint64_t>(std::max(0, note.frame)));
  PutString(payload, note.name);
  PutPairs(payload, note.values);
  WriteRecord(kNote, payload);
}

void ReplayWriter::Close() {
  if (!file_) return;
  WriteFrames();
  std::string payload;
  PutVarint(payload, static_cast<uint64_t>(frames_));
  WriteRecord(kEnd, payload);
  std::fclose(file_);
  file_ = nullptr;
}

void ReplayWriter::Abandon() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
}

bool WriteReplayFile(const Replay& replay, const std::filesystem::path& path, std::string& error) {
  ReplayWriter w;
  if (!w.Open(path, replay.start, error)) return false;
  for (const ReplayNote& n : replay.notes) w.Note(n);
  size_t mark = 0;
  // Merges the marks into the frames: a mark for frame 5 is written after frames 0 to 4 and before
  // frame 5. The index only moves forward, so the marks must be sorted by frame.
  auto marksAt = [&](size_t frame) {
    for (; mark < replay.marks.size() && static_cast<size_t>(replay.marks[mark].frame) <= frame; ++mark)
      w.Mark(replay.marks[mark].frame, replay.marks[mark].digest);
  };
  for (size_t i = 0; i < replay.frames.size(); ++i) {
    marksAt(i);
    w.AddFrame(replay.frames[i]);
  }
  marksAt(replay.frames.size());
  if (replay.complete)
    w.Close();
  else
    w.Abandon();
  return true;
}

// The caller makes sure file_ is open. A 10-byte payload becomes 19 bytes, and the checksum covers
// the type as well as the payload, but not the length.
void ReplayWriter::WriteRecord(uint8_t type, const std::string& payload) {
  std::string rec;
  rec.reserve(payload.size() + kRecordOverhead);
  PutU8(rec, type);
  PutU32(rec, static_cast<uint32_t>(payload.size()));
  rec += payload;
  PutU32(rec, ReplayRecordChecksum(type, payload.data(), payload.size()));
  std::fwrite(rec.data(), 1, rec.size(), file_);
  std::fflush(file_);  // a crash keeps every record written so far
  size_ += static_cast<long long>(rec.size());
}

}  // namespace ringfall::platform
