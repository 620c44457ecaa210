/*
 * Two forms of the remote config service that meet in one set of note names. The recorder passes
 * each call on to an inner service and notes how fetches end and what activations bring; the
 * replayer has no inner service and answers from those notes and the game's defaults. Replayed
 * fetches are held until the end of the recorded frame, while activations are matched by their
 * order alone.
 */
#pragma once
// The remote values of a run.
// They come from the network at whatever frame the answer arrives, so a
// recording notes the frame each fetch ended and the values each activation
// made current, and a replay hands the game the same at the same frames.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/replay/Replay.h"
#include "services/ServiceInterfaces.h"

namespace ringfall::studio::detail {

using platform::Engine;
using platform::Replay;
using platform::ReplayNote;
using platform::ReplayWriter;

inline constexpr const char* kFetched = "remote-config.fetched";
inline constexpr const char* kActivated = "remote-config.activated";
// Sets config keys apart from the note's own fields: a key named "changed" is stored as
// "value.changed" and cannot clash with the flag.
inline constexpr const char* kValuePrefix = "value.";

class RecordingRemoteConfig final : public services::RemoteConfigService {
 public:
  RecordingRemoteConfig(std::unique_ptr<services::RemoteConfigService> inner, std::shared_ptr<ReplayWriter> writer)
      : inner_(std::move(inner)), writer_(std::move(writer)) {}
  void SetDefaults(std::map<std::string, services::RemoteDefault> defaults) override {
    keys_.clear();
    // Taken before the map is moved away. Activate notes values for these keys only, so a key
    // without a default never reaches the recording.
    for (auto& [k, v] : defaults) keys_.push_back(k);
    inner_->SetDefaults(std::move(defaults));
  }
  void FetchAsync(std::function<void(services::FetchStatus)> done) override {
    // The answer may come after the recording has ended. A weak pointer lets the writer go by
    // then, and the caller still gets its status, just without a note.
    std::weak_ptr<ReplayWriter> writer = writer_;
    inner_->FetchAsync([writer, done = std::move(done)](services::FetchStatus status) {
      if (auto w = writer.lock())
        w->Note({Engine::Current().frameCount(), kFetched, {{"status", std::to_string(static_cast<int>(status))}}});
      if (done) done(status);
    });
  }
  bool Activate() override {
    bool changed = inner_->Activate();
    ReplayNote note{Engine::Current().frameCount(), kActivated, {{"changed", changed ? "1" : "0"}}};
    for (const std::string& key : keys_) {
      services::ConfigValue v = inner_->GetValue(key);
      // Defaults are left out, since the game hands them to the replayer through SetDefaults.
      if (v.Source() == services::ValueSource::Remote) note.values.emplace_back(kValuePrefix + key, v.StringValue());
    }
    writer_->Note(note);
    return changed;
  }
  services::ConfigValue GetValue(const std::string& key) const override { return inner_->GetValue(key); }

 private:
  std::unique_ptr<services::RemoteConfigService> inner_;
  std::shared_ptr<ReplayWriter> writer_;
  std::vector<std::string> keys_;
};

class ReplayedRemoteConfig final : public services::RemoteConfigService {
 public:
  ReplayedRemoteConfig(Engine& engine, std::shared_ptr<const Replay> replay)
      : engine_(engine), replay_(std::move(replay)) {
    hook_ = engine_.AddEndOfFrameHook([this] { EndOfFrame(); });
  }
  // The hook captures this object, so it must be gone before the object is; the engine has to
  // outlive both.
  ~ReplayedRemoteConfig() override { engine_.RemoveHook(hook_); }
  void SetDefaults(std::map<std::string, services::RemoteDefault> defaults) override {
    defaults_ = std::move(defaults);
  }
  void FetchAsync(std::function<void(services::FetchStatus)> done) override {
    if (done) waiting_.push_back(std::move(done));
  }
  bool Activate() override {
    const ReplayNote* n = Next(kActivated, activated_);
    // Once the recorded activations are used up, the current values stay and no change is
    // reported.
    if (!n) return false;
    // A note carries the whole set of remote values, so it replaces the old set; a key missing
    // from it falls back to its default.
    active_.clear();
    for (auto& [k, v] : n->values)
      if (k.rfind(kValuePrefix, 0) == 0) active_[k.substr(std::strlen(kValuePrefix))] = v;
    const std::string* changed = n->Value("changed");
    return changed && *changed == "1";
  }
  services::ConfigValue GetValue(const std::string& key) const override {
    auto a = active_.find(key);
    auto d = defaults_.find(key);
    return services::ConfigValue(
        a == active_.end() ? std::nullopt : std::optional<std::string>(a->second),
        d == defaults_.end() ? std::nullopt : std::optional<services::RemoteDefault>(d->second));
  }

 private:
  // The next note of that name from `index` on; `index` moves past it.
  const ReplayNote* Next(const char* name, size_t& index) const {
    for (; index < replay_->notes.size(); ++index)
      if (replay_->notes[index].name == name) return &replay_->notes[index++];
    return nullptr;
  }
  void EndOfFrame() {
    if (waiting_.empty()) return;
    // Searches with a copy of the index, so a note meant for a later frame is found again next
    // time. The real index moves only when the note is used.
    size_t at = fetched_;
    const ReplayNote* n = Next(kFetched, at);
    if (!n || n->frame != engine_.frameCount()) return;
    fetched_ = at;
    const std::string* text = n->Value("status");
    const int code = text ? std::atoi(text->c_str()) : -1;
    // Any code other than Success or Cancelled is taken as Failure.
    const auto status = code == static_cast<int>(services::FetchStatus::Success)     ? services::FetchStatus::Success
                        : code == static_cast<int>(services::FetchStatus::Cancelled) ? services::FetchStatus::Cancelled
                                                                                     : services::FetchStatus::Failure;
    // One note answers every waiting fetch. The list is emptied before the calls, so a callback
    // that fetches again joins a new list instead of growing the one being looped over.
    auto done = std::move(waiting_);
    waiting_.clear();
    for (auto& fn : done) fn(status);
  }
  Engine& engine_;
  std::shared_ptr<const Replay> replay_;
  int hook_ = 0;
  std::map<std::string, services::RemoteDefault> defaults_;
  std::map<std::string, std::string> active_;
  std::vector<std::function<void(services::FetchStatus)>> waiting_;
  // Separate positions in the same notes: skipping activations while looking for a fetch does not
  // lose them, nor the other way round.
  size_t fetched_ = 0, activated_ = 0;
};

}  // namespace ringfall::studio::detail
