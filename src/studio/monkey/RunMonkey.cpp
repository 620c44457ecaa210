// The random-touch soak's run and its command line (studio/Monkey.h).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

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

const char* kUsage =
    "usage: ringfall monkey [--minutes M] [--seed S] [--ads ok|none|fail-load|fail-show|mixed]\n"
    "                       [--data-dir D] [--quiet]\n"
    "  Random taps, holds, drags, back keys and pauses over every screen, headless at\n"
    "  60 frames a second of game time, with the shell's invariants checked after every\n"
    "  frame. Exits 0 when none broke, 1 at the first break (with the seed and frame).\n";

// A scratch data folder, removed at the end unless one was given.
class Folder {
 public:
  explicit Folder(fs::path given) : path_(std::move(given)) {
    if (!path_.empty()) {
      std::error_code ec;
      fs::create_directories(path_, ec);
      return;
    }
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
    LogCapture log;
    Launch();
    const long total = static_cast<long>(soak_.options.minutes * 60.0 * kFps);
    probe_.Schedule(total);
    for (soak_.frame = 0; soak_.frame < total && report.brokenAt < 0; ++soak_.frame) {
      if (soak_.engine->QuitRequested()) {
        states_.Enter("exit (the game quit and was started again)");
        Launch();
      }
      Plan();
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
    ads_.Finish();
    ads_.End();
    if (Profile* p = soak_.Find<Profile>()) report.levelReached = p->Level();
    soak_.engine.reset();
    report.clean = report.brokenAt < 0;
  }

 private:
  void Launch() {
    ads_.Finish();
    soak_.engine.reset();
    EngineOptions eo;
    eo.seed = soak_.options.seed + static_cast<uint32_t>(soak_.report.launches);
    eo.dataDir = folder_.path();
    eo.headless = true;
    soak_.engine = std::make_unique<Engine>(eo);
    services::ServiceOptions so;
    so.analyticsUrl.clear();
    ads_.Configure(so);
    services::Configure(*soak_.engine, so);
    content::RegisterGameContent(*soak_.engine);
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

int RunMonkeyCommand(int argc, char** argv) {
  MonkeyOptions o;
  bool quiet = false;
  auto bad = [](const std::string& what) {
    std::cerr << "ringfall monkey: " << what << "\n" << kUsage;
    return 2;
  };
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    const std::string v = hasValue ? argv[i + 1] : "";
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--quiet") {
      quiet = true;
    } else if (a == "--minutes" && hasValue) {
      char* end = nullptr;
      double m = std::strtod(v.c_str(), &end);
      if (v.empty() || *end || !(m > 0.0) || m > 24 * 60.0) return bad("bad --minutes '" + v + "' (0 to 1440)");
      o.minutes = m;
      ++i;
    } else if (a == "--seed" && hasValue) {
      char* end = nullptr;
      unsigned long s = std::strtoul(v.c_str(), &end, 10);
      if (v.empty() || *end || v[0] == '-' || s == 0 || s > 0xffffffffUL) return bad("bad --seed '" + v + "'");
      o.seed = static_cast<uint32_t>(s);
      ++i;
    } else if (a == "--ads" && hasValue) {
      services::AdsBehaviour b;
      if (v == "mixed") {
        o.ads.reset();
      } else if (services::ParseAdsBehaviour(v, b)) {
        o.ads = b;
      } else {
        return bad("bad --ads '" + v + "'");
      }
      ++i;
    } else if (a == "--data-dir" && hasValue && !v.empty()) {
      o.dataDir = v;
      ++i;
    } else {
      return bad("bad argument '" + a + "'");
    }
  }
  Debug::SetConsoleLevel(LogLevel::Error);
  MonkeyReport r = RunMonkey(o);
  std::string text = DescribeMonkey(o, r);
  if (quiet && r.clean) text = text.substr(0, text.find('\n') + 1);
  std::fputs(text.c_str(), r.clean ? stdout : stderr);
  return r.clean ? 0 : 1;
}

}  // namespace ringfall::studio
