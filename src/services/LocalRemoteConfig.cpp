/*
 * Fetches remote values and holds them apart until Activate, so GetValue keeps answering from the
 * previous set while a fetch runs. FetchAsync picks a route from the form of the source address;
 * the routes meet in Accept or Fail, and both hand over to Finish, which answers the waiting
 * callers. Fail may also put the kept values in place, so a Failure status can still be followed
 * by an Activate that changes something. Deferred steps and the request's callback hold a weak
 * pointer to life_ and do nothing once the object is gone.
 */
#include "services/LocalRemoteConfig.h"

#include <nlohmann/json.hpp>

#include "platform/core/MainThreadQueue.h"
#include "platform/io/Files.h"
#include "platform/log/Debug.h"
#include "platform/net/HttpClient.h"
#include "services/RemoteConfigDocument.h"

namespace ringfall::services {

using platform::Debug;
using platform::Files;

namespace {
// Wall clock, not a steady one: the time goes into the cache file and is compared in later runs.
double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
bool HasScheme(const std::string& s) {
  size_t colon = s.find("://");
  return colon != std::string::npos && colon > 0 &&
         s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") == colon;
}
}  // namespace

LocalRemoteConfig::LocalRemoteConfig(platform::Engine& engine, RemoteConfigSettings settings)
    : engine_(engine), settings_(std::move(settings)) {
  hook_ = engine_.AddEndOfFrameHook([this] { EndOfFrame(); });
}

LocalRemoteConfig::~LocalRemoteConfig() {
  // The hook holds a bare `this`, so it must not outlive the object.
  engine_.RemoveHook(hook_);
  // Without its client (gone first at shut-down) the request is already over.
  if (request_ && !request_->isDone() && engine_.FindModule<platform::HttpClient>()) request_->Abort();
}

void LocalRemoteConfig::SetDefaults(std::map<std::string, RemoteDefault> defaults) { defaults_ = std::move(defaults); }

void LocalRemoteConfig::FetchAsync(std::function<void(FetchStatus)> done) {
  // A call made while a fetch runs only joins the queue; Finish later gives every waiting caller
  // the same status.
  if (done) waiting_.push_back(std::move(done));
  if (fetching_) return;
  fetching_ = true;
  // Read before the route is chosen, because both the expiry test below and the fallback in Fail
  // depend on cached_.
  LoadCache();
  const std::string& source = settings_.source;
  std::weak_ptr<int> alive = life_;
  auto later = [this, alive](std::function<void()> step) {
    platform::MainThreadQueue::Of(engine_).Post([alive, step = std::move(step)] {
      if (!alive.expired()) step();
    });
  };
  if (source.empty()) {
    later([this] { Fail("no remote configuration address is set"); });
  } else if (platform::IsWebAddress(source)) {
    // A negative age means the clock was set back since the last fetch, so the kept values do not
    // count as fresh. With an expiry of 3600, values 600 seconds old are used again and values
    // 3600 seconds old are fetched anew.
    double age = NowSeconds() - cachedAt_;
    if (cached_ && cachedSource_ == source && age >= 0 && age < settings_.cacheExpiry) {
      later([this] { Accept(*cached_, Origin::Cache); });
    } else {
      FetchFromNetwork();
    }
  } else if (HasScheme(source)) {
    later([this] { Fail("only http and https addresses or local files hold remote values"); });
  } else {
    later([this] { FetchFromFile(); });
  }
}

void LocalRemoteConfig::FetchFromNetwork() {
  platform::HttpOptions o;
  o.connectTimeout = settings_.timeout;
  o.timeout = settings_.timeout;
  o.maxBytes = kMaxRemoteDocumentBytes;
  request_ = platform::HttpRequest::Get(settings_.source, o);
  // The transfer's own time-outs end it; this guard ends a transport that never reports.
  deadline_ = std::chrono::steady_clock::now() +
              std::chrono::milliseconds(static_cast<int64_t>(settings_.timeout * 1000.f) + 500);
  std::weak_ptr<int> alive = life_;
  request_->OnComplete([this, alive](const platform::HttpResponse& r) {
    if (alive.expired()) return;
    if (!r.ok()) {
      Fail(std::string(platform::HttpResultName(r.result)) + ": " + r.error);
      return;
    }
    std::string error;
    auto doc = ParseRemoteConfigDocument(r.text(), &error);
    // An answer that arrives but does not parse is a failed fetch too; cached_ is still untouched
    // here, so Fail can fall back to it.
    if (!doc) {
      Fail(error);
      return;
    }
    if (doc->skipped > 0) Debug::LogWarning("remote config: " + std::to_string(doc->skipped) + " entries left out");
    // Copied, since Accept below moves the values away. All three fields must be set before
    // SaveCache, which writes them from the members.
    cached_ = doc->values;
    cachedSource_ = settings_.source;
    cachedAt_ = NowSeconds();
    SaveCache();
    Accept(std::move(doc->values), Origin::Network);
  });
  // Sent only once the deadline and the completion handler are in place.
  request_->Send();
}

// A failure here never falls back to kept values, because Fail uses those for web addresses only.
void LocalRemoteConfig::FetchFromFile() {
  auto text = Files::ReadText(settings_.source, kMaxRemoteDocumentBytes);
  if (!text) {
    Fail("cannot read " + settings_.source);
    return;
  }
  std::string error;
  auto doc = ParseRemoteConfigDocument(*text, &error);
  if (!doc) {
    Fail(settings_.source + ": " + error);
    return;
  }
  // A local file is for this run: its values are not kept for later ones.
  Accept(std::move(doc->values), Origin::File);
}

// Replaces any earlier set that was fetched but not yet activated.
void LocalRemoteConfig::Accept(std::map<std::string, std::string> values, Origin origin) {
  fetched_ = std::move(values);
  origin_ = origin;
  Finish(FetchStatus::Success);
}

void LocalRemoteConfig::Fail(const std::string& why) {
  // Without an address this is how a build without remote values always starts:
  // information, not a failure.
  const bool noAddress = settings_.source.empty();
  // Only values kept from the address in use stand in for it (so never without one).
  if (cached_ && platform::IsWebAddress(settings_.source) && cachedSource_ == settings_.source) {
    Debug::LogWarning("remote config: the fetch failed (" + why + "); the last fetched values are used");
    // Copied so that cached_ stays filled.
    fetched_ = *cached_;
    origin_ = Origin::Cache;
  } else {
    Debug::Write(noAddress ? platform::LogLevel::Info : platform::LogLevel::Warning,
                 noAddress ? "remote config: " + why + "; the defaults are used"
                           : "remote config: the fetch failed (" + why + "); the defaults are used");
    // Neither fetched_ nor active_ is touched on this branch.
    origin_ = Origin::None;
  }
  Finish(FetchStatus::Failure);
}

// The flag is cleared and the list moved out before any callback runs, so a callback may call
// FetchAsync again: its entry goes into the emptied list and starts a new fetch, without changing
// the vector being walked.
void LocalRemoteConfig::Finish(FetchStatus status) {
  fetching_ = false;
  auto done = std::move(waiting_);
  waiting_.clear();
  for (auto& fn : done) fn(status);
}

void LocalRemoteConfig::EndOfFrame() {
  // A finished request is passed over, so it is not failed a second time. With a timeout of 5
  // seconds the deadline falls 5500 ms after the start, half a second beyond the transfer's own
  // limit.
  if (!request_ || request_->isDone() || std::chrono::steady_clock::now() < deadline_) return;
  request_->Abort();
  Fail("timed out");
}

// The new set replaces the old one whole, so a key missing from it loses its remote value. The
// result tells whether the values differ: activating an identical set uses it up and returns
// false.
bool LocalRemoteConfig::Activate() {
  if (!fetched_) return false;
  bool changed = active_ != *fetched_;
  active_ = std::move(*fetched_);
  fetched_.reset();
  return changed;
}

ConfigValue LocalRemoteConfig::GetValue(const std::string& key) const {
  std::optional<std::string> remote;
  if (auto it = active_.find(key); it != active_.end()) remote = it->second;
  std::optional<RemoteDefault> def;
  if (auto it = defaults_.find(key); it != defaults_.end()) def = it->second;
  return ConfigValue(std::move(remote), std::move(def));
}

bool LocalRemoteConfig::LoadCache() {
  // Cleared first, so a missing or unreadable file leaves nothing from an earlier read. The source
  // and time may stay stale, as they count only while cached_ is filled.
  cached_.reset();
  // Twice the limit of a fetched document, which leaves room for the address, the time and the
  // layout SaveCache adds.
  platform::FileRead read = Files::Read(settings_.cacheFile, 2 * kMaxRemoteDocumentBytes);
  if (read.status == platform::ReadStatus::Missing) return false;
  std::string error;
  std::optional<RemoteConfigCache> cache;
  if (read.status == platform::ReadStatus::Ok)
    cache = ReadRemoteConfigCache(read.data, &error);
  else
    error = read.status == platform::ReadStatus::TooLarge ? "too large"
            : read.status == platform::ReadStatus::NotAFile ? "not a file"
                                                             : read.ErrorText();
  if (!cache) {
    // Gone from the way, so the next good fetch can keep its values there.
    std::string where = "; it is left as it is";
    // Only the copy holding the folder moves the file; another copy just reports it.
    if (KeepsCache() && Files::SetAside(settings_.cacheFile))
      where = "; it is set aside as " + Files::SetAsideName(settings_.cacheFile).filename().string();
    Debug::LogWarning("remote config: the kept values in " + settings_.cacheFile.string() + " do not read (" + error +
                      ")" + where);
    return false;
  }
  cachedSource_ = std::move(cache->source);
  cachedAt_ = cache->fetchedAt;
  cached_ = std::move(cache->values);
  return true;
}

bool LocalRemoteConfig::KeepsCache() {
  // The claim has said in its own warning when this copy does not hold the folder.
  if (!claim_) {
    Files::CreateDirectories(settings_.cacheFile.parent_path());  // the lock file's folder
    claim_ = platform::FolderClaim::Take(settings_.cacheFile.parent_path());
  }
  return claim_->MayWrite();
}

void LocalRemoteConfig::SaveCache() {
  // Expects cached_ to be filled. A failed write loses only the cache, as the caller goes on to
  // accept the values.
  if (!KeepsCache()) return;
  nlohmann::json j;
  j["source"] = cachedSource_;
  j["fetched_at"] = cachedAt_;
  j["values"] = *cached_;
  if (!Files::WriteText(settings_.cacheFile, j.dump(1)))
    Debug::LogWarning("remote config: the fetched values could not be kept in " + settings_.cacheFile.string());
}

}  // namespace ringfall::services
