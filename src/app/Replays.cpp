/*
 * Records a run of the game and plays it back to check that the game does the same again.
 * Recording stores what the run starts from, then puts a noting layer around the backend and the
 * remote config service. Replaying rebuilds that start in a scratch folder, feeds the engine from
 * the recorded frames and answers remote config calls from the notes. Both sides build their start
 * values, checksums and digests with the same functions, so a change to one of these changes what
 * is written and what is compared alike.
 */
#include "app/Replays.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "BuildId.h"
#include "app/Session.h"
#include "content/GameplayScene.h"
#include "core/Ball.h"
#include "core/Config.h"
#include "core/Gameplay.h"
#include "levelgen/Level.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/io/Files.h"
#include "platform/log/Debug.h"
#include "player/Profile.h"
#include "services/LocalRemoteConfig.h"
#include "services/ServiceHost.h"

namespace ringfall::app {

using namespace platform;

namespace {

// The files of the data folder a run starts from.
const char* const kDataFiles[] = {"save.dat", "prefs.json"};

// Copies the raw bits, so the checksum sees even the smallest change in a float: 1.0f gives
// 0x3F800000, and 0.0f and -0.0f give different numbers.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// Nine significant digits are enough for strtof to give back the same finite float: 0.1f is
// written as 0.100000001. Fewer digits could start a replay on a slightly different value.
std::string FloatText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// The tuning values of the run, by name: written into a replay and set again
// before it is played, so that the game runs on the values the recording had.
struct Tuning {
  const char* name;
  // Each row sets exactly one of the three pointers. The readers test `f`, then `i`, and take `b`
  // when both are null, so a row with none set would go through a null member pointer.
  float Config::*f = nullptr;
  int Config::*i = nullptr;
  bool Config::*b = nullptr;
};
// One row serves both directions: StartValues writes it under "config." plus the name, and
// ApplyTuning looks up the same key.
const Tuning kTuning[] = {
    {"JumpHeight", &Config::JumpHeight},
    {"JumpHeightLow", &Config::JumpHeightLow},
    {"Gravity", &Config::Gravity},
    {"LayerThickness", &Config::LayerThickness},
    {"LayerStep", &Config::LayerStep},
    {"SmashSpeed", &Config::SmashSpeed},
    {"RotationSpeed", &Config::RotationSpeed},
    {"BallRadius", &Config::BallRadius},
    {"SuperCombo", nullptr, &Config::SuperCombo},
    {"LightComboThreshold", &Config::LightComboThreshold},
    {"SuperComboDuration", &Config::SuperComboDuration},
    {"ComboDimSpeed", &Config::ComboDimSpeed},
    {"MinLayers", nullptr, &Config::MinLayers},
    {"MaxLayers", nullptr, &Config::MaxLayers},
    {"DefaultMusic", nullptr, nullptr, &Config::DefaultMusic},
    {"ShowScore", nullptr, nullptr, &Config::ShowScore},
    {"NewLevelDesign", nullptr, nullptr, &Config::NewLevelDesign},
};

// What the run starts from, in the same order for recording and playing (the
// profile is made here, on both sides, before the boot scene).
std::vector<std::pair<std::string, std::string>> StartValues() {
  std::vector<std::pair<std::string, std::string>> v;
  // Without a profile or a config its entries are left out, so whoever reads the list must cope
  // with a missing key.
  if (Profile* p = Profile::Instance()) {
    v.emplace_back("profile.level", std::to_string(p->Level()));
    v.emplace_back("profile.score", std::to_string(p->Score()));
    v.emplace_back("profile.skin", p->BallSkinName());
  }
  if (Config* c = Config::Instance()) {
    for (const Tuning& t : kTuning) {
      std::string value = t.f ? FloatText(c->*t.f) : t.i ? std::to_string(c->*t.i) : (c->*t.b ? "true" : "false");
      v.emplace_back(std::string("config.") + t.name, value);
    }
    // Service values are only read back: the remote step sets them.
    v.emplace_back("config.SafeInCombo", c->SafeInCombo() ? "true" : "false");
    v.emplace_back("config.GamesForRating", std::to_string(c->GamesForRating()));
  }
  return v;
}

// Goes by the table, not by the recorded list: a name the recording lacks keeps its current value,
// and recorded entries outside the table, such as config.SafeInCombo, are not set here.
void ApplyTuning(const ReplayStart& start) {
  Config* c = Config::Instance();
  if (!c) return;
  for (const Tuning& t : kTuning) {
    const std::string* v = start.Value(std::string("config.") + t.name);
    if (!v) continue;
    if (t.f)
      c->*t.f = std::strtof(v->c_str(), nullptr);
    else if (t.i)
      c->*t.i = std::atoi(v->c_str());
    else
      c->*t.b = *v == "true";
  }
}

// The text itself is what a recording stores and a replay hands over for checking, so it must
// depend on nothing but the game and the frame. With no game the score reads -1, and with no ball
// the height reads 0.
std::string Digest(const char* what, int frame) {
  Gameplay* g = Gameplay::Instance();
  const Ball* ball = g ? g->GetBall() : nullptr;
  char buf[200];
  std::snprintf(buf, sizeof buf, "%s: score %d, ball at %.6f, frame %d", what, g ? g->Score() : -1,
                ball ? static_cast<double>(ball->transform()->localPosition().y) : 0.0, frame);
  return buf;
}

// Puts the attempt's result in front of the state, as in "level 3 won, 12 rings broken: score 40,
// ball at 1.500000, frame 900". Rings count this attempt alone, so they can differ from the score.
std::string AttemptDigest(const Attempt& a, int frame) {
  char what[80];
  std::snprintf(what, sizeof what, "level %d %s, %d rings broken", a.level, a.won ? "won" : "lost", a.rings);
  return Digest(what, frame);
}

const char* kEndDigest = "end of the run";

// ---- the remote values of a run ----
// They come from the network at whatever frame the answer arrives, so a
// recording notes the frame each fetch ended and the values each activation
// made current, and a replay hands the game the same at the same frames.

const char* kFetched = "remote-config.fetched";
const char* kActivated = "remote-config.activated";
// Keeps the config values apart from the note's own "changed" entry.
const char* kValuePrefix = "value.";

// Passes every call on to the real service and notes what came back, so the game behaves as it
// would without a recording.
class RecordingRemoteConfig final : public services::RemoteConfigService {
 public:
  RecordingRemoteConfig(std::unique_ptr<services::RemoteConfigService> inner, std::shared_ptr<ReplayWriter> writer)
      : inner_(std::move(inner)), writer_(std::move(writer)) {}
  void SetDefaults(std::map<std::string, services::RemoteDefault> defaults) override {
    keys_.clear();
    // The keys are copied before the map is moved away. Activate walks this list, so a remote
    // value is recorded only when its key has a default.
    for (auto& [k, v] : defaults) keys_.push_back(k);
    inner_->SetDefaults(std::move(defaults));
  }
  void FetchAsync(std::function<void(services::FetchStatus)> done) override {
    // A fetch still under way does not keep the writer alive. If the writer is gone when the
    // answer comes, the note is dropped but the caller still gets its status.
    std::weak_ptr<ReplayWriter> writer = writer_;
    inner_->FetchAsync([writer, done = std::move(done)](services::FetchStatus status) {
      if (auto w = writer.lock())
        w->Note({Engine::Current().frameCount(), kFetched, {{"status", std::to_string(static_cast<int>(status))}}});
      if (done) done(status);
    });
  }
  bool Activate() override {
    // The inner service goes first, so the values read below are those now current. A note is
    // written even when nothing changed, since a replay uses up one note per call.
    bool changed = inner_->Activate();
    ReplayNote note{Engine::Current().frameCount(), kActivated, {{"changed", changed ? "1" : "0"}}};
    for (const std::string& key : keys_) {
      services::ConfigValue v = inner_->GetValue(key);
      // Values from other sources are left out; in a replay the game supplies its defaults again
      // through SetDefaults.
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

// Stands in for the service in a replay: fetches wait for the frame of their note, and the nth
// Activate gets the nth activation note.
class ReplayedRemoteConfig final : public services::RemoteConfigService {
 public:
  ReplayedRemoteConfig(Engine& engine, std::shared_ptr<const Replay> replay)
      : engine_(engine), replay_(std::move(replay)) {
    // The hook captures `this`, so the destructor has to remove it, and the engine must outlive
    // this object.
    hook_ = engine_.AddEndOfFrameHook([this] { EndOfFrame(); });
  }
  ~ReplayedRemoteConfig() override { engine_.RemoveHook(hook_); }
  void SetDefaults(std::map<std::string, services::RemoteDefault> defaults) override {
    defaults_ = std::move(defaults);
  }
  void FetchAsync(std::function<void(services::FetchStatus)> done) override {
    if (done) waiting_.push_back(std::move(done));
  }
  bool Activate() override {
    // Once the notes run out this reports no change and leaves the active values as they are.
    const ReplayNote* n = Next(kActivated, activated_);
    if (!n) return false;
    // A note holds the full set of remote values, not a difference from the one before, so the old
    // set must go first.
    active_.clear();
    // rfind from position 0 matches only at the start of the key: "value.X" becomes "X", and
    // "changed" is passed over.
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
    // Skips notes of other names. At the end `index` stays at the size, so later calls also return
    // null.
    for (; index < replay_->notes.size(); ++index)
      if (replay_->notes[index].name == name) return &replay_->notes[index++];
    return nullptr;
  }
  void EndOfFrame() {
    if (waiting_.empty()) return;
    // Looks ahead on a copy, so a note that is not due yet is not used up. With a note for frame
    // 120, frame 119 returns with `fetched_` unchanged; frame 120 moves it on and answers.
    size_t at = fetched_;
    const ReplayNote* n = Next(kFetched, at);
    if (!n || n->frame != engine_.frameCount()) return;
    fetched_ = at;
    const std::string* text = n->Value("status");
    const int code = text ? std::atoi(text->c_str()) : -1;
    // A missing status or an unknown number counts as a failure.
    const auto status = code == static_cast<int>(services::FetchStatus::Success)     ? services::FetchStatus::Success
                        : code == static_cast<int>(services::FetchStatus::Cancelled) ? services::FetchStatus::Cancelled
                                                                                     : services::FetchStatus::Failure;
    // The list is emptied before the calls, because a callback may start another fetch, which
    // would add to the vector being walked. That new fetch then waits for a later note.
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
  // Two separate positions in the same list of notes, so fetches and activations advance
  // independently.
  size_t fetched_ = 0, activated_ = 0;
};

}  // namespace

std::string BuildId() { return build::kBuildId; }

uint16_t GameChecksum() {
  // An FNV-1a hash, fed four bytes per value from the lowest up. The shifts make the result
  // independent of the machine's byte order.
  uint32_t h = 2166136261u;
  auto mix = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 16777619u;
    }
  };
  Gameplay* g = Gameplay::Instance();
  // Frames before the game exists, such as those of the boot scene, give 0.
  if (!g) return 0;
  // The first state that holds decides the number; 5 means none of them does.
  mix(g->IsPlaying() ? 1 : g->IsWon() ? 2 : g->IsLost() ? 3 : g->IsPaused() ? 4 : 5);
  mix(static_cast<uint32_t>(g->Score()));
  mix(Bits(g->Angle()));
  mix(g->Touched() ? 1 : 0);
  if (const Ball* b = g->GetBall()) {
    mix(Bits(b->transform()->localPosition().y));
    mix(static_cast<uint32_t>(b->State()));
    mix(Bits(b->SuperTime()));
  }
  if (const Level* l = g->GetLevel()) mix(static_cast<uint32_t>(l->TopVisible));
  // Folds the upper half into the lower so both count: 0x12345678 gives 0x1234 ^ 0x5678 = 0x444C.
  return static_cast<uint16_t>(h ^ (h >> 16));
}

// ---- recording ----

RunRecorder::~RunRecorder() {
  // `begun_` is true only between a successful Begin and Finish, so an observer set by someone
  // else is left alone.
  if (begun_ && Session::AttemptObserver) Session::AttemptObserver = nullptr;
}

std::unique_ptr<Backend> RunRecorder::Wrap(std::unique_ptr<Backend> inner) {
  // The backend shares the writer that Begin opens later.
  return std::make_unique<RecordingBackend>(std::move(inner), writer_, GameChecksum);
}

bool RunRecorder::Begin(Engine& engine, const std::filesystem::path& file, std::string& error) {
  ReplayStart start;
  start.buildId = BuildId();
  start.seed = engine.seed();
  start.smoothFrameTime = engine.backend().SmoothsFrameTime();
  for (const char* name : kDataFiles) {
    // The size limit passed is 4 MiB. A file that yields no text is left out, so the replay starts
    // without it too.
    if (auto bytes = Files::ReadText(engine.dataDir() / name, 4u << 20))
      start.files.emplace_back(name, std::move(*bytes));
  }
  start.values = StartValues();
  services::ServiceHost& host = services::ServiceHost::Of(engine);
  start.values.emplace_back("services.available", host.options().servicesAvailable ? "true" : "false");
  start.values.emplace_back("services.ads", services::AdsBehaviourName(host.options().ads));
  // Nothing is hooked up before this point, so a failed open leaves the service and the observer
  // untouched.
  if (!writer_->Open(file, start, error)) return false;
  begun_ = true;
  // The run's remote values go through a recorder: the same service, made as the host makes it.
  services::RemoteConfigSettings rc;
  rc.source = host.options().remoteConfig;
  rc.cacheFile = services::ServiceHost::RemoteConfigCache(engine);
  rc.timeout = host.options().fetchTimeout;
  rc.cacheExpiry = host.options().cacheExpiry;
  host.SetRemoteConfig(
      std::make_unique<RecordingRemoteConfig>(std::make_unique<services::LocalRemoteConfig>(engine, rc), writer_));
  // The observer holds its own reference to the writer and does not depend on this recorder.
  auto writer = writer_;
  Session::AttemptObserver = [writer](const Attempt& a) {
    writer->Mark(writer->FrameCount(), AttemptDigest(a, writer->FrameCount()));
  };
  return true;
}

// Does nothing on a second call. The last digest has to be written before the file is closed.
void RunRecorder::Finish() {
  if (!begun_) return;
  Session::AttemptObserver = nullptr;
  writer_->Mark(writer_->FrameCount(), Digest(kEndDigest, writer_->FrameCount()));
  writer_->Close();
  begun_ = false;
}

// ---- playing ----

int RunReplay(const CommandLine& cl) {
  auto replay = std::make_shared<Replay>();
  ReplayReadResult read = ReadReplayFile(cl.replay, *replay);
  if (read.status != ReplayReadStatus::Ok) {
    std::fprintf(stderr, "ringfall: cannot play %s: %s\n", cl.replay.c_str(), read.message.c_str());
    return 2;
  }
  const ReplayStart& start = replay->start;
  if (start.buildId != BuildId()) {
    std::fprintf(stderr, "ringfall: cannot play %s: it was recorded by build %s, and this is build %s\n",
                 cl.replay.c_str(), start.buildId.c_str(), BuildId().c_str());
    return 2;
  }
  if (replay->frames.empty()) {
    std::fprintf(stderr, "ringfall: cannot play %s: it holds no frames\n", cl.replay.c_str());
    return 2;
  }

  // The data folder as the recording found it, in a scratch folder of its own:
  // a replay never moves a player's progress.
  std::string tmpl = (std::filesystem::temp_directory_path() / "ringfall-replay-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `tmpl` holds the real folder name from here on.
  if (!mkdtemp(tmpl.data())) {
    std::fprintf(stderr, "ringfall: cannot make a scratch folder for the replay\n");
    return 2;
  }
  const std::filesystem::path dataDir = tmpl;
  // Declared before the engine and so destroyed after it, on every return path: the folder goes
  // once the engine is done with it. The error_code form keeps the destructor from throwing on a
  // failed removal.
  struct Cleanup {
    std::filesystem::path dir;
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } cleanup{dataDir};
  for (auto& [name, bytes] : start.files)
    if (!Files::WriteText(dataDir / name, bytes)) {
      std::fprintf(stderr, "ringfall: cannot restore the replay's %s\n", name.c_str());
      return 2;
    }

  std::unique_ptr<Backend> window;
  if (!cl.headless && !HasDisplay()) std::fprintf(stderr, "ringfall: no display; the replay plays headless\n");
  if (!cl.headless && HasDisplay()) {
    SdlOptions win;
    win.width = cl.windowWidth;
    win.height = cl.windowHeight;
    win.renderScale = cl.renderScale;
    std::string error;
    window = MakeSdlBackend(win, &error);
    if (!window) std::fprintf(stderr, "ringfall: no window (%s); the replay plays headless\n", error.c_str());
  }
  // Has to be read before `window` is moved into the backend, which leaves it null.
  const bool headless = !window;
  auto backend = std::make_unique<ReplayBackend>(replay, std::move(window), GameChecksum);
  // The engine takes over the backend below, so this pointer may be used only while the engine
  // lives.
  ReplayBackend* player = backend.get();
  EngineOptions opt;
  opt.seed = start.seed;
  opt.dataDir = dataDir;
  opt.headless = headless;
  Engine engine(opt, std::move(backend));
  // The services answer as they did in the recording; nothing is fetched or uploaded.
  services::ServiceOptions so;
  const std::string* available = start.Value("services.available");
  so.servicesAvailable = !available || *available == "true";
  if (const std::string* ads = start.Value("services.ads")) services::ParseAdsBehaviour(*ads, so.ads);
  so.remoteConfig.clear();
  so.analyticsUrl.clear();
  services::Configure(engine, so);
  // Installed before the first tick, so the game's fetches during start-up already get the
  // recorded answers.
  services::ServiceHost::Of(engine).SetRemoteConfig(std::make_unique<ReplayedRemoteConfig>(engine, replay));
  content::RegisterGameContent(engine);
  // The same first steps as the recording took (the profile, then the tuning),
  // then the tuning it recorded.
  const auto values = StartValues();
  ApplyTuning(start);
  // A mismatch only prints a warning; the replay still runs, and its checks decide the exit
  // status.
  for (const char* key : {"profile.level", "profile.score", "profile.skin"}) {
    const std::string* recorded = start.Value(key);
    for (auto& [k, v] : values)
      if (recorded && k == key && v != *recorded)
        std::fprintf(stderr, "ringfall: the replay's %s is %s, but the restored profile has %s\n", key,
                     recorded->c_str(), v.c_str());
  }
  auto value = [&](const char* key) {
    const std::string* v = start.Value(key);
    return v ? *v : std::string("?");
  };
  std::printf("replay: %s, seed %u, from level %s (score %s, skin %s), %zu frames%s\n", cl.replay.c_str(), start.seed,
              value("profile.level").c_str(), value("profile.score").c_str(), value("profile.skin").c_str(),
              replay->frames.size(), replay->complete ? "" : " (the recording was cut short)");

  // No bot here, even if one played the recorded run: its touches are among the recorded input.
  Session* session = Session::Begin(false);
  session->onAttempt = [](const Attempt& a) { PrintAttempt(a); };
  Session::AttemptObserver = [player](const Attempt& a) { player->CheckMark(AttemptDigest(a, player->Played())); };
  // With --frames 100 and 5000 recorded frames the replay stops at 100; a negative value means the
  // whole recording.
  const int limit = cl.frames >= 0 ? cl.frames : static_cast<int>(replay->frames.size());
  // Stops at the first difference, since the frames after it would mostly differ as a consequence.
  while (!player->Finished() && player->Played() < limit && !player->FirstDifference() && !engine.QuitRequested())
    engine.Tick();
  // The observer is static and holds `player`, so it must be cleared before the engine goes.
  Session::AttemptObserver = nullptr;
  // The end digest is compared only when a complete recording was played to its end; stopped
  // earlier, the state would belong to another frame.
  if (player->Finished() && replay->complete && !player->FirstDifference())
    player->CheckMark(Digest(kEndDigest, player->Played()));

  if (auto first = player->FirstDifference()) {
    std::printf("replay: differs from the recording from frame %d: %s\n", *first, player->DifferenceNote().c_str());
    return 1;
  }
  // A replay stopped early by --frames or a quit also returns 0 if nothing differed up to there.
  std::printf("replay: %d frames played%s, %d digests match the recording\n", player->Played(),
              player->Finished() ? "" : " (stopped before the end)", player->MarksChecked());
  return 0;
}

}  // namespace ringfall::app
