#pragma once
// An analytics sink's log: one JSON object per line in a file of the data
// folder, kept under a size cap (the oldest lines go first, with one warning).
// With an upload address, lines go out in batches by HTTP POST in the
// background and leave the file only once the server answered 2xx; a failed
// upload is tried again after a back-off that doubles up to a limit.
// The progress comes first: the log leaves a reserve of room free on its disk
// (with less, the events wait in memory and the file is written whole once
// there is room again), and gives up its file and its oldest half of lines when
// the save needs the room (DiskRoom).
// Only the copy of the game that holds the data folder's lock keeps the file:
// another copy on the same folder keeps its own events in memory (and uploads
// them), and never reads or rewrites the holder's log. The file is never
// written or read through a link planted at its path.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/io/Files.h"
#include "platform/net/HttpRequest.h"

namespace ringfall::services {

struct EventLogSettings {
  std::string sinkName;  // named in every upload
  std::filesystem::path file;
  std::filesystem::path dataFolder;  // whose lock decides who keeps the file; empty: the file's folder
  size_t maxBytes = 1u << 20;
  std::string uploadUrl;  // empty: no upload
  size_t batch = 50;
  float uploadInterval = 5.f;
  float retryDelay = 2.f;
  float maxRetryDelay = 300.f;
  // Room the log leaves free on its disk for the progress and the settings.
  uint64_t diskReserve = 1u << 20;
};

class EventLog {
 public:
  // Takes up the lines a previous run left in the file.
  EventLog(platform::Engine& engine, EventLogSettings settings);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  void Append(const nlohmann::json& record);
  size_t LineCount() const { return lines_.size(); }
  bool UploadInFlight() const { return request_.has_value(); }
  // Whether this copy keeps the file (it holds the data folder).
  bool KeepsFile() const { return keepsFile_; }
  const EventLogSettings& settings() const { return settings_; }

  // Tests: how much room is left on the disk of a folder (the system's answer by
  // default; null restores it). Nothing: the room cannot be told, and the log writes.
  using RoomCall = std::function<std::optional<uint64_t>(const std::filesystem::path&)>;
  static void SetRoomCall(RoomCall call);

 private:
  struct Line {
    uint64_t seq;
    std::string text;
  };
  void Load();
  void MakeRoom(size_t incoming);
  void Rewrite();
  void EndOfFrame();
  void StartUpload();
  void Uploaded(uint64_t lastSeq, const platform::HttpResponse& r);
  // Whether `bytes` more can be written and leave the reserve free; when not, the
  // file falls behind, with one warning a run.
  bool LeavesRoom(size_t bytes);
  // For a save that failed for want of room; true when the file was deleted.
  bool GiveUpRoom();
  // One warning per cause: a failure like the last one reported is not repeated
  // until a write has succeeded again.
  void Wrote(bool ok, int error);

  platform::Engine& engine_;
  EventLogSettings settings_;
  std::deque<Line> lines_;
  size_t bytes_ = 0;
  uint64_t nextSeq_ = 1;
  bool capWarned_ = false;
  std::shared_ptr<const platform::FolderClaim> claim_;
  bool keepsFile_ = false;
  int reportedError_ = 0;  // errno of the last failed write reported; 0 after a success
  bool behind_ = false;    // the file lacks lines kept in memory: the next write rewrites it
  bool roomWarned_ = false;
  int roomGiver_ = 0;
  std::optional<platform::HttpRequest> request_;
  double nextAttempt_ = 0;  // engine's real time
  float backoff_ = 0;
  int failures_ = 0;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  int hook_ = 0;
};

}  // namespace ringfall::services
