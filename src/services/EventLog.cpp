#include "services/EventLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/io/Files.h"
#include "platform/log/Debug.h"
#include "platform/net/HttpClient.h"
#include "player/DiskRoom.h"

namespace ringfall::services {

using platform::Debug;
using platform::Files;

namespace {
EventLog::RoomCall g_room;

// The room left on the disk that holds `folder`; nothing when the system cannot tell.
std::optional<uint64_t> RoomLeft(const std::filesystem::path& folder) {
  if (g_room) return g_room(folder);
  std::error_code ec;
  const std::filesystem::space_info space = std::filesystem::space(folder, ec);
  if (ec) return std::nullopt;
  return static_cast<uint64_t>(space.available);
}
}  // namespace

void EventLog::SetRoomCall(RoomCall call) { g_room = std::move(call); }

EventLog::EventLog(platform::Engine& engine, EventLogSettings settings)
    : engine_(engine), settings_(std::move(settings)), backoff_(settings_.retryDelay) {
  // The claim has said in its own warning when this copy does not hold the folder.
  const std::filesystem::path folder = settings_.file.parent_path();
  if (settings_.dataFolder.empty()) Files::CreateDirectories(folder);  // the lock file's folder
  claim_ = platform::FolderClaim::Take(settings_.dataFolder.empty() ? folder : settings_.dataFolder);
  keepsFile_ = claim_->MayWrite();
  if (keepsFile_) {
    Files::CreateDirectories(folder);
    Load();
    roomGiver_ = DiskRoom::AddGiver(claim_->folder(), [this] { return GiveUpRoom(); });
  }
  if (!settings_.uploadUrl.empty()) hook_ = engine_.AddEndOfFrameHook([this] { EndOfFrame(); });
}

EventLog::~EventLog() {
  if (roomGiver_) DiskRoom::RemoveGiver(roomGiver_);
  if (hook_) engine_.RemoveHook(hook_);
  if (request_ && !request_->isDone() && engine_.FindModule<platform::HttpClient>()) request_->Abort();
}

void EventLog::Load() {
  // The newest lines of a log that outgrew its cap (another build's, a hand-made
  // one) are kept; a line cut at the front is left out with the others that do not read.
  platform::FileRead read = Files::ReadTail(settings_.file, settings_.maxBytes);
  if (read.status == platform::ReadStatus::Missing) return;
  if (read.status != platform::ReadStatus::Ok) {
    Debug::LogWarning("analytics: " + settings_.file.string() + " cannot be read (" +
                      (read.status == platform::ReadStatus::NotAFile ? std::string("not a file") : read.ErrorText()) +
                      "); a new log starts");
    Rewrite();
    return;
  }
  const std::string& text = read.data;
  // A file larger than the part read was over the cap and has to be rewritten to match the lines
  // kept.
  bool dropped = read.size > text.size();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // A line cut short by a crash is left out.
    if (line.empty() || !nlohmann::json::accept(line)) {
      dropped = dropped || !line.empty();
      continue;
    }
    bytes_ += line.size() + 1;
    lines_.push_back({nextSeq_++, std::move(line)});
  }
  // A file that fills the cap exactly but lacks its last newline comes out one byte over, as each
  // line is counted with one.
  if (bytes_ > settings_.maxBytes) {
    MakeRoom(0);
    dropped = true;
  }
  if (dropped) Rewrite();
}

void EventLog::Append(const nlohmann::json& record) {
  std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (line.size() + 1 > settings_.maxBytes) {
    Debug::LogWarning("analytics: an event larger than the " + settings_.sinkName + " log's cap is dropped");
    return;
  }
  if (bytes_ + line.size() + 1 > settings_.maxBytes) {
    MakeRoom(line.size() + 1);
    bytes_ += line.size() + 1;
    lines_.push_back({nextSeq_++, std::move(line)});
    Rewrite();
    return;
  }
  bytes_ += line.size() + 1;
  lines_.push_back({nextSeq_++, std::move(line)});
  if (!keepsFile_) return;
  // A file that misses lines (a write failed, or there was no room) is written whole.
  if (behind_) {
    Rewrite();
    return;
  }
  const std::string text = lines_.back().text + "\n";
  if (!LeavesRoom(text.size())) return;
  int error = 0;
  const bool ok = Files::AppendText(settings_.file, text, &error);
  // A link planted at the path is replaced by the log itself, never written through.
  if (!ok && error == ELOOP) {
    Rewrite();
    return;
  }
  behind_ = !ok;
  Wrote(ok, error);
}

bool EventLog::LeavesRoom(size_t bytes) {
  const std::optional<uint64_t> room = RoomLeft(settings_.file.parent_path());
  if (!room || *room >= bytes + settings_.diskReserve) return true;
  behind_ = true;
  if (!roomWarned_) {
    roomWarned_ = true;
    Debug::LogWarning("analytics: the disk of " + settings_.file.string() + " is nearly full (" +
                      std::to_string(*room) + " bytes left): the " + settings_.sinkName +
                      " log keeps its events in memory and leaves the room to the progress");
  }
  return false;
}

bool EventLog::GiveUpRoom() {
  // The oldest half of the lines go, and the file at once: deleting it frees its
  // room where rewriting it shorter would first need more. The lines left are
  // written again once there is room.
  const size_t before = lines_.size();
  const size_t target = bytes_ / 2;
  while (!lines_.empty() && bytes_ > target) {
    bytes_ -= lines_.front().text.size() + 1;
    lines_.pop_front();
  }
  const bool freed = Files::Delete(settings_.file);
  behind_ = true;
  if (freed || lines_.size() != before)
    Debug::LogWarning("analytics: the disk is full and the progress needs the room: the " + settings_.sinkName +
                      " log gives up its file and its " + std::to_string(before - lines_.size()) +
                      " oldest events; the others are written again once there is room");
  return freed;
}

// The same error is logged once, until a write succeeds or a different error comes.
void EventLog::Wrote(bool ok, int error) {
  if (ok) {
    reportedError_ = 0;
    return;
  }
  // A failure without a code becomes -1, because 0 in reportedError_ means that nothing is wrong.
  if (error == 0) error = -1;
  if (error == reportedError_) return;
  reportedError_ = error;
  Debug::LogWarning("analytics: cannot write " + settings_.file.string() + " (" +
                    (error > 0 ? std::strerror(error) : "unknown error") +
                    "); the events are kept in memory meanwhile");
}

void EventLog::MakeRoom(size_t incoming) {
  // Down to three quarters of the cap, so that a full log is not rewritten on every event.
  size_t target = settings_.maxBytes - settings_.maxBytes / 4;
  size_t before = lines_.size();
  // With a cap of 1000 the target is 750: for 20 incoming bytes, lines go until at most 730 are
  // left.
  while (!lines_.empty() && bytes_ + incoming > target) {
    bytes_ -= lines_.front().text.size() + 1;
    lines_.pop_front();
  }
  if (!capWarned_ && lines_.size() != before) {
    capWarned_ = true;
    Debug::LogWarning("analytics: the " + settings_.sinkName + " log reached its cap of " +
                      std::to_string(settings_.maxBytes) + " bytes; the oldest events are dropped");
  }
}

void EventLog::Rewrite() {
  if (!keepsFile_) return;
  std::string all;
  all.reserve(bytes_);
  for (const Line& l : lines_) {
    all += l.text;
    all += '\n';
  }
  if (!LeavesRoom(all.size())) return;
  int error = 0;
  // Two statements: the write sets `error`, which is read only after it.
  const bool ok = Files::WriteText(settings_.file, all, &error);
  behind_ = !ok;
  Wrote(ok, error);
}

void EventLog::EndOfFrame() {
  if (request_ || lines_.empty() || engine_.realtimeSinceStartup() < nextAttempt_) return;
  StartUpload();
}

void EventLog::StartUpload() {
  // At least one line is sent, even with a batch size of 0.
  size_t n = std::min(lines_.size(), std::max<size_t>(1, settings_.batch));
  std::string body = "{\"sink\":" + nlohmann::json(settings_.sinkName).dump() + ",\"events\":[";
  for (size_t i = 0; i < n; ++i) {
    if (i) body += ',';
    body += lines_[i].text;
  }
  body += "]}";
  uint64_t lastSeq = lines_[n - 1].seq;
  platform::HttpOptions o;
  o.connectTimeout = 10.f;
  o.timeout = 30.f;
  o.maxBytes = 64u << 10;
  request_ = platform::HttpRequest::Post(settings_.uploadUrl, std::move(body), "application/json", o);
  // The completion handler captures this, so it first checks that the log still exists.
  std::weak_ptr<int> alive = life_;
  request_->OnComplete([this, alive, lastSeq](const platform::HttpResponse& r) {
    if (!alive.expired()) Uploaded(lastSeq, r);
  });
  request_->Send();
}

void EventLog::Uploaded(uint64_t lastSeq, const platform::HttpResponse& r) {
  request_.reset();
  double now = engine_.realtimeSinceStartup();
  if (!r.ok()) {
    if (failures_++ == 0)
      Debug::LogWarning("analytics: uploading the " + settings_.sinkName + " events failed (" +
                        platform::HttpResultName(r.result) + ": " + r.error + "); they are kept and sent again later");
    // The wait is used before it is doubled: a retry delay of 5 s with a limit of 60 gives 5, 10,
    // 20, 40 and then 60.
    nextAttempt_ = now + backoff_;
    backoff_ = std::min(backoff_ * 2.f, settings_.maxRetryDelay);
    return;
  }
  failures_ = 0;
  backoff_ = settings_.retryDelay;
  // Lines the cap dropped meanwhile are already gone; only those sent leave now.
  while (!lines_.empty() && lines_.front().seq <= lastSeq) {
    bytes_ -= lines_.front().text.size() + 1;
    lines_.pop_front();
  }
  Rewrite();
  // A backlog goes on without a pause; only an emptied log waits for the upload interval.
  nextAttempt_ = lines_.empty() ? now + settings_.uploadInterval : now;
}

}  // namespace ringfall::services
