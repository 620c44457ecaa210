#pragma once
// Replays: every frame's delta time and every input event of a run, so that the
// run can be played again exactly (the game is deterministic given its seed,
// its start and its input).
//
// The file: "RFREPLAY", the format version (2 bytes, little-endian), then
// records, each a type byte, a 4-byte length, the payload and a CRC-32 of type
// and payload. The first record is the start (build id, seed, named values,
// files of the data folder); then blocks of frames, marks (digests of the game
// at moments the game chooses, such as the end of a level) and notes (what came
// from outside, such as remote values), written as the run goes and flushed at
// every mark and note; an end record closes a complete file. A file cut short
// (a crash) is read up to its last whole record.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace ringfall::platform {

inline constexpr uint16_t kReplayFormatVersion = 1;

struct ReplayStart {
  uint16_t format = kReplayFormatVersion;
  std::string buildId;
  uint32_t seed = 0;
  bool smoothFrameTime = false;                             // the recorded backend's Backend::SmoothsFrameTime
  std::vector<std::pair<std::string, std::string>> values;  // name, value: what the run started from
  std::vector<std::pair<std::string, std::string>> files;   // name in the data folder, contents
  const std::string* Value(const std::string& name) const;
};

struct ReplayFrame {
  double deltaTime = 0;
  std::vector<InputEvent> events;  // fed before the frame's input is read, in this order
  uint16_t check = 0;              // a checksum of the game after the frame
};

struct ReplayMark {
  int frame = 0;  // the frame it was taken at (0-based)
  std::string digest;
};

// What a run got from outside the game at a frame, for instance the remote
// values a service delivered: the replay hands the same at the same frame.
struct ReplayNote {
  int frame = 0;  // the engine's frame count when it happened
  std::string name;
  std::vector<std::pair<std::string, std::string>> values;
  const std::string* Value(const std::string& key) const;
};

struct Replay {
  ReplayStart start;
  std::vector<ReplayFrame> frames;
  std::vector<ReplayMark> marks;
  std::vector<ReplayNote> notes;  // in the order they happened
  bool complete = false;          // the end record was read: the recording was closed
};

enum class ReplayReadStatus {
  Ok,           // complete, or cut short after whole records (see Replay::complete)
  NotAReplay,   // no replay header
  NewerFormat,  // a format this build does not know
  Damaged,      // a record is broken or makes no sense
};

struct ReplayReadResult {
  ReplayReadStatus status = ReplayReadStatus::Ok;
  std::string message;  // what is wrong, for the user
  uint16_t format = 0;
};

// A record's checksum: the CRC-32 of its type byte and payload (for tools
// that make replay files by hand, and the fuzzer).
uint32_t ReplayRecordChecksum(uint8_t type, const char* payload, size_t size);

// Reads a replay from memory. Never trusts the bytes: any input gives a status.
ReplayReadResult ParseReplay(const std::string& bytes, Replay& out);
// Reads a replay file (at most 256 MB).
ReplayReadResult ReadReplayFile(const std::filesystem::path& path, Replay& out);

// Writes a whole replay (a complete file when `replay.complete`, else one cut
// short after its last mark). False with `error` when the file cannot be written.
bool WriteReplayFile(const Replay& replay, const std::filesystem::path& path, std::string& error);

// Writes a replay file as the run goes.
class ReplayWriter {
 public:
  ReplayWriter() = default;
  ~ReplayWriter();
  ReplayWriter(const ReplayWriter&) = delete;
  ReplayWriter& operator=(const ReplayWriter&) = delete;

  // Creates the file and writes the start; false with `error` when it cannot.
  bool Open(const std::filesystem::path& path, const ReplayStart& start, std::string& error);
  void AddFrame(const ReplayFrame& frame);
  // Writes the frames so far and the mark, and flushes the file.
  void Mark(int frame, const std::string& digest);
  // Writes the frames so far and the note, and flushes the file.
  void Note(const ReplayNote& note);
  // Writes what is left and the end record; the writer is closed after.
  void Close();
  // Closes the file without the end record (and without the frames not written
  // yet), as a crash would leave it. Destroying an open writer keeps its frames
  // but leaves the end record out too.
  void Abandon();
  bool IsOpen() const { return file_ != nullptr; }
  int FrameCount() const { return frames_; }
  // Bytes written so far.
  long long Size() const { return size_; }

 private:
  void WriteFrames();
  void WriteRecord(uint8_t type, const std::string& payload);
  std::FILE* file_ = nullptr;
  std::string pending_;  // encoded frames not written yet
  int pendingCount_ = 0;
  double lastDelta_ = -1;
  int frames_ = 0;
  long long size_ = 0;
};

// A backend that records every frame of another one: its delta time, every input
// event fed to the engine's input (by the backend, by the bot or by anyone) and,
// after each frame, the checksum `check` gives.
class RecordingBackend : public Backend {
 public:
  RecordingBackend(std::unique_ptr<Backend> inner, std::shared_ptr<ReplayWriter> writer,
                   std::function<uint16_t()> check);
  ~RecordingBackend() override;
  void Attach(Engine& engine) override;
  void PollInput(InputState& input) override;
  double FrameDelta(double targetFrameTime) override;
  void Present(Engine& engine) override { inner_->Present(engine); }
  bool QuitRequested() const override { return inner_->QuitRequested(); }
  bool IsHeadless() const override { return inner_->IsHeadless(); }
  bool SmoothsFrameTime() const override { return inner_->SmoothsFrameTime(); }
  Backend& Inner() { return *inner_; }

 private:
  std::unique_ptr<Backend> inner_;
  std::shared_ptr<ReplayWriter> writer_;
  std::function<uint16_t()> check_;
  InputState* input_ = nullptr;
  Engine* engine_ = nullptr;
  int hook_ = 0;
  std::vector<InputEvent> pending_;
  ReplayFrame frame_;
};

// A backend that plays a replay: the recorded delta times and input events, with
// another backend (a window) drawing, or none (headless, as fast as it goes).
// After each frame it compares the game's checksum with the recorded one.
class ReplayBackend : public Backend {
 public:
  ReplayBackend(std::shared_ptr<const Replay> replay, std::unique_ptr<Backend> inner, std::function<uint16_t()> check);
  ~ReplayBackend() override;
  void Attach(Engine& engine) override;
  void PollInput(InputState& input) override;
  double FrameDelta(double targetFrameTime) override;
  void Present(Engine& engine) override;
  bool QuitRequested() const override;
  bool IsHeadless() const override { return !inner_ || inner_->IsHeadless(); }
  // As the recorded run did, whoever draws now.
  bool SmoothsFrameTime() const override { return replay_->start.smoothFrameTime; }
  Backend* Inner() { return inner_.get(); }

  // Frames played so far; the replay is over once every recorded frame is.
  int Played() const { return played_; }
  bool Finished() const { return played_ >= static_cast<int>(replay_->frames.size()); }
  // Compares the game's digest now with the next recorded mark; false (and the
  // difference kept) when they differ or no mark was recorded here.
  bool CheckMark(const std::string& digest);
  // The first frame whose checksum or mark differs from the recording.
  std::optional<int> FirstDifference() const { return firstDifference_; }
  const std::string& DifferenceNote() const { return note_; }
  int MarksChecked() const { return marksChecked_; }

 private:
  void Differs(int frame, std::string note);
  std::shared_ptr<const Replay> replay_;
  std::unique_ptr<Backend> inner_;
  std::function<uint16_t()> check_;
  InputState scratch_;  // the window's own input, which the replay replaces
  Engine* engine_ = nullptr;
  int hook_ = 0;
  int played_ = 0;
  size_t nextMark_ = 0;
  int marksChecked_ = 0;
  std::optional<int> firstDifference_;
  std::string note_;
};

}  // namespace ringfall::platform
