// The random-touch soak's run and its command line (studio/Monkey.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <utility>

#include "content/GameContent.h"
#include "content/ShellScenes.h"
#include "platform/log/Debug.h"
#include "player/Profile.h"
#include "studio/Monkey.h"
#include "studio/monkey/AdSwitcher.h"
#include "studio/monkey/Invariants.h"
#include "studio/monkey/Probe.h"
#include "studio/monkey/Report.h"
#include "studio/monkey/Soak.h"
#include "studio/monkey/Touches.h"

namespace ringfall::studio {

using namespace platform;
using namespace detail;
namespace fs = std::filesystem;

namespace {

// A day of game time at most.
constexpr int kMostMinutes = 24 * 60;

bool Refuse(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

const char* kUsage =
    "usage: ringfall monkey [--minutes M] [--seed S] [--ads ok|none|fail-load|fail-show|mixed]\n"
    "                       [--data-dir D] [--quiet]\n"
    "  Random taps, holds, drags, back keys and pauses over every screen, headless at\n"
    "  60 frames a second of game time, with the shell's invariants checked after every\n"
    "  frame. Exits 0 when none broke, 1 at the first break (with the seed, the frame\n"
    "  and the command that plays the same run again).\n"
    "  --minutes M   game-minutes to soak, more than 0 and up to 1440 (default 5)\n"
    "  --seed S      the run's random source, 1 to 4294967295 (default 1)\n"
    "  --ads A       what the ad network does all run long; 'mixed' (default) changes it\n"
    "                every few seconds and lets an interstitial stand in for a video\n"
    "  --data-dir D  play on this data folder (default: a scratch folder, removed after)\n"
    "  --quiet       print only the first line of a clean run\n";

// A scratch data folder, removed at the end unless one was given.
class Folder {
 public:
  explicit Folder(fs::path given) : path_(std::move(given)) {
    if (!path_.empty()) {
      std::error_code ec;
      fs::create_directories(path_, ec);
      return;
    }
    // mkdtemp overwrites the X's in place, so it needs the string's own buffer. If it fails, path_
    // stays empty, nothing is owned and Run breaks before any launch.
    std::string tmpl = (fs::temp_directory_path() / "ringfall-monkey-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
    owned_ = !path_.empty();
  }
  ~Folder() {
    if (!owned_) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  bool owned_ = false;
};

// The soak: the game launched (again after its exit button), and every frame
// planned, played, watched and checked by the parts in studio/monkey/.
class Monkey {
 public:
  Monkey(const MonkeyOptions& o, MonkeyReport& r) : folder_(o.dataDir), soak_(o, r) {}

  void Run() {
    MonkeyReport& report = soak_.report;
    if (folder_.path().empty()) return soak_.Break("no data folder could be made");
    ads_.Begin(folder_.path());
    // Captures from before the first launch, so an error logged while the game starts is found by
    // the check after the first frame.
    LogCapture log;
    Launch();
    // Whole frames only, the fraction dropped: 5 minutes at 60 frames a second is 18000.
    const long total = static_cast<long>(soak_.options.minutes * 60.0 * kFps);
    probe_.Schedule(total);
    for (soak_.frame = 0; soak_.frame < total && report.brokenAt < 0; ++soak_.frame) {
      // A quit asked for in the last frame is answered here, before anything is planned for the
      // old game. The exit lasts no frame, so it is entered by hand.
      if (soak_.engine->QuitRequested()) {
        states_.Enter("exit (the game quit and was started again)");
        Launch();
      }
      Plan();
      // When Act fails, the run stops before the tick, and this frame is not added to
      // report.frames.
      const bool ok = touches_.Act();
      if (!ok) break;
      soak_.engine->Tick();
      report.frames = soak_.frame + 1;
      Observe();
      if (report.brokenAt < 0) invariants_.Check();
      for (const LogEntry& e : log.Entries())
        if (e.level == LogLevel::Error) {
          soak_.Break("an error line in the log: " + e.message);
          break;
        }
      log.Clear();
    }
    // The ads are finished and the level is read before the engine is destroyed, and the game with
    // it.
    ads_.Finish();
    ads_.End();
    if (Profile* p = soak_.Find<Profile>()) report.levelReached = p->Level();
    soak_.engine.reset();
    report.clean = report.brokenAt < 0;
  }

 private:
  void Launch() {
    ads_.Finish();
    // Frees the old game first: assigning the new engine alone would build it while the old one
    // still lived.
    soak_.engine.reset();
    EngineOptions eo;
    // Each launch gets its own seed, yet the same one in a repeated run: with --seed 7 the
    // launches use 7, 8, 9. The count goes up only further down.
    eo.seed = soak_.options.seed + static_cast<uint32_t>(soak_.report.launches);
    eo.dataDir = folder_.path();
    eo.headless = true;
    soak_.engine = std::make_unique<Engine>(eo);
    services::ServiceOptions so;
    so.analyticsUrl.clear();
    ads_.Configure(so);
    services::Configure(*soak_.engine, so);
    content::RegisterGameContent(*soak_.engine);
    if (soak_.options.prepare) soak_.options.prepare(*soak_.engine);
    // Comes after the services, the content and the prepare hook, so that these are in place when
    // the first scene loads.
    content::LoadBootScene(*soak_.engine);
    ++soak_.report.launches;
    ads_.OnLaunch();
    touches_.Reset();
    probe_.OnLaunch();
    invariants_.OnLaunch();
    states_.OnLaunch();
  }

  // What to do next, when the last plan is done: the ads' next behaviour, then a
  // probe if one is due, else a random move.
  void Plan() {
    // Random moves and probe rounds share one queue in Touches, so nothing new is planned until it
    // has run out. The ads switch only at such gaps too.
    if (!touches_.Idle()) return;
    ads_.SwitchWhenDue();
    if (probe_.StartWhenDue()) return;
    touches_.PlanSomething();
  }

  void Observe() {
    states_.Observe(touches_.Paused());
    ads_.Observe();
    probe_.Step();
  }

  Folder folder_;  // outlives the game, which writes into it
  // Built in this order and destroyed in reverse, because the parts below take references to
  // members above them.
  Soak soak_;
  AdSwitcher ads_{soak_};
  Invariants invariants_{soak_, ads_};
  Touches touches_{soak_, invariants_};
  Probe probe_{soak_, touches_};
  StateCounts states_{soak_};
};

}  // namespace

MonkeyReport RunMonkey(const MonkeyOptions& options) {
  MonkeyReport report;
  Monkey(options, report).Run();
  return report;
}

namespace {

// The shortest decimal that reads back as `v`, without an exponent when a plain
// one reads back too: the run again has the same frames.
std::string ExactNumber(double v) {
  // 1440 reads back at three digits as 1.44e+03, which is kept, but four digits give the plain
  // 1440, which is returned. A value such as 0.00001 gets no plain form from %g and returns 1e-05.
  // 17 digits are enough for any finite double.
  std::string shortest;
  char text[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    if (std::strtod(text, nullptr) != v) continue;
    if (!std::strchr(text, 'e')) return text;
    if (shortest.empty()) shortest = text;
  }
  return shortest.empty() ? text : shortest;
}

// "--minutes" and the like with their values; false, with `error` set, when a value does not fit.
bool SetMinutes(const std::string& v, MonkeyOptions& o, std::string& error) {
  char* end = nullptr;
  const double m = std::strtod(v.c_str(), &end);
  const bool number = !v.empty() && !*end;
  // Written as a negated test, which NaN would also pass; `m == m` sends NaN to the next refusal
  // instead. 0.0001 minutes is 0.36 of a frame and is refused here.
  if (number && !(m * 60.0 * kFps >= 1.0) && m == m)
    return Refuse(error, "--minutes " + v + " plays no frame, so it checks nothing: give at least a frame's worth (1/" +
                             std::to_string(60 * kFps) + " of a game-minute), up to " + std::to_string(kMostMinutes) +
                             " (a day)");
  if (!number || !(m <= kMostMinutes))
    return Refuse(error, "--minutes takes game-minutes, more than 0 and up to " + std::to_string(kMostMinutes) +
                             " (a day), not '" + v + "'");
  o.minutes = m;
  return true;
}

bool SetSeed(const std::string& v, MonkeyOptions& o, std::string& error) {
  char* end = nullptr;
  const unsigned long long s = std::strtoull(v.c_str(), &end, 10);
  // strtoull accepts a minus and wraps the value, so -18446744073709551615 would read as 1 without
  // the sign test. A number too long for it comes back as the largest value and fails the upper
  // bound.
  if (v.empty() || *end || v[0] == '-' || v[0] == '+' || s == 0 || s > 0xffffffffULL)
    return Refuse(error, "--seed takes a whole number from 1 to 4294967295, not '" + v + "'");
  o.seed = static_cast<uint32_t>(s);
  return true;
}

bool SetAds(const std::string& v, MonkeyOptions& o, std::string& error) {
  services::AdsBehaviour b;
  if (v == "mixed") {
    o.ads.reset();
  } else if (services::ParseAdsBehaviour(v, b)) {
    o.ads = b;
  } else {
    return Refuse(error, "--ads takes 'ok', 'none', 'fail-load', 'fail-show' or 'mixed', not '" + v + "'");
  }
  return true;
}

bool SetDataDir(const std::string& v, MonkeyOptions& o, std::string& error) {
  // An empty dataDir means a scratch folder, so an empty value must not slip through as one.
  if (v.empty()) return Refuse(error, "--data-dir needs a folder");
  o.dataDir = v;
  return true;
}

// A word as a shell reads it: quoted unless it is plain.
std::string ShellWord(const std::string& word) {
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789_./:=+-") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  // A quote cannot be escaped inside single quotes, so it closes them, adds an escaped quote and
  // opens them again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

// An empty result means help when `help` is set, and otherwise a mistake described in `error`. An
// option given twice keeps the last value.
std::optional<MonkeyOptions> ParseMonkeyArgs(const std::vector<std::string>& args, std::string& error, bool& help) {
  MonkeyOptions o;
  help = false;
  using Setter = bool (*)(const std::string&, MonkeyOptions&, std::string&);
  const std::pair<const char*, Setter> valued[] = {
      {"--minutes", SetMinutes}, {"--seed", SetSeed}, {"--ads", SetAds}, {"--data-dir", SetDataDir}};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      help = true;
      return std::nullopt;
    }
    if (a == "--quiet") {
      o.quiet = true;
      continue;
    }
    Setter set = nullptr;
    for (const auto& [name, setter] : valued)
      if (a == name) set = setter;
    if (!set) {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return std::nullopt;
    }
    // Takes the next word whatever it looks like: in --minutes --quiet, SetMinutes gets --quiet
    // and refuses it.
    if (!set(args[++i], o, error)) return std::nullopt;
  }
  return o;
}

std::string MonkeyArgs(const MonkeyOptions& o) {
  std::string args = "--minutes " + ExactNumber(o.minutes) + " --seed " + std::to_string(o.seed) + " --ads " +
                     (o.ads ? services::AdsBehaviourName(*o.ads) : "mixed");
  if (!o.dataDir.empty()) args += " --data-dir " + ShellWord(o.dataDir.string());
  if (o.quiet) args += " --quiet";
  return args;
}

// The first two words, the program and the command, are skipped, so argc must be at least 2. Bad
// options exit with 2, apart from the 0 and 1 of a run.
int RunMonkeyCommand(int argc, char** argv) {
  std::string error;
  bool help = false;
  std::optional<MonkeyOptions> o = ParseMonkeyArgs(std::vector<std::string>(argv + 2, argv + argc), error, help);
  if (help) {
    std::cout << kUsage;
    return 0;
  }
  if (!o) {
    std::cerr << "ringfall monkey: " << error << "\nRun 'ringfall monkey --help' for its options.\n";
    return 2;
  }
  Debug::SetConsoleLevel(LogLevel::Error);
  MonkeyReport r = RunMonkey(*o);
  std::string text = DescribeMonkey(*o, r);
  // Keeps the line break with the first line. A broken run prints in full even when quiet.
  if (o->quiet && r.clean) text = text.substr(0, text.find('\n') + 1);
  std::fputs(text.c_str(), r.clean ? stdout : stderr);
  return r.clean ? 0 : 1;
}

}  // namespace ringfall::studio
