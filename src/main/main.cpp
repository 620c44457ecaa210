// The ringfall executable: parses the command line, starts the engine with the
// game's content on a window (or headless) and runs the frame loop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Counted.h"
#include "app/Session.h"
#include "app/TickStats.h"
#include "content/GameContent.h"
#include "content/TowerView.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/Engine.h"
#include "platform/io/Files.h"
#include "platform/log/Debug.h"
#include "services/ServiceOptions.h"
#include "studio/Difficulty.h"
#include "studio/Monkey.h"
#include "studio/Replays.h"
#include "studio/TowerPicture.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {

// The bot and the screenshots play on a scratch data folder of their own unless
// one is given: they must not move a player's progress. The run holds the
// folder's lock from its making to its removal, which tells a live run's folder
// from one a killed run left.
class ScratchFolder {
 public:
  // Get makes folders with this prefix and SweepStale finds them by it, so the two must agree.
  // Folders made under an older prefix would no longer be swept.
  static constexpr const char* kPrefix = "ringfall-demo-";
  // The claim is a member, so it is released only after this body has run: another run's sweep
  // sees the folder as held while it is being deleted. The error code keeps a failed removal from
  // throwing out of a destructor.
  ~ScratchFolder() {
    if (!path_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(path_, ec);
    }
  }
  const std::filesystem::path& Get() {
    // Made on the first call only, so a run with its own data folder creates none. Later calls
    // return the same path, which is how both engines of the no-display demo share one folder.
    if (path_.empty()) {
      std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(kPrefix) + "XXXXXX")).string();
      // mkdtemp writes the chosen name over the X's in tmpl's own buffer and creates the folder in
      // the same step. On failure path_ stays empty, nothing is claimed and the next call tries
      // again.
      if (mkdtemp(tmpl.data())) path_ = tmpl;
      if (!path_.empty()) claim_ = FolderClaim::Take(path_);
    }
    return path_;
  }
  // Removes the scratch folders that killed runs left: those no run holds, made
  // more than a minute ago (a run that is starting has not taken its lock yet).
  static void SweepStale() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    // Without a temporary directory ec is set and the loop gets an empty list.
    for (const fs::path& p : ec ? std::vector<fs::path>{} : Files::List(tmp)) {
      // rfind with position 0 matches only at the start of the name. symlink_status does not
      // follow links, so a link with a matching name is skipped, not treated as a folder.
      if (p.filename().string().rfind(kPrefix, 0) != 0 || !fs::is_directory(fs::symlink_status(p, ec))) continue;
      const auto changed = fs::last_write_time(p, ec);
      // A failed time query skips the folder, for instance when another run has just removed it.
      // The age is tested before the lock: a folder changed 30 seconds ago stays even if nobody
      // holds it yet.
      if (ec || fs::file_time_type::clock::now() - changed < std::chrono::minutes(1) || FolderClaim::Held(p)) continue;
      fs::remove_all(p, ec);
    }
  }

 private:
  std::filesystem::path path_;
  // Null until Get has made a folder.
  std::shared_ptr<const FolderClaim> claim_;
};
// Has static lifetime so that it outlives the engines, which are locals of the run functions. The
// folder goes at normal exit, after they have closed.
ScratchFolder g_scratch;

EngineOptions BaseOptions(const app::CommandLine& cl) {
  EngineOptions opt;
  opt.seed = cl.seed.value_or(0);
  opt.dataDir = cl.dataDir;
  // A folder given on the command line wins. Plain play in a window matches neither condition and
  // passes the empty path on to the engine.
  if (opt.dataDir.empty() && (cl.autoplay || !cl.screenshot.empty())) opt.dataDir = g_scratch.Get();
  return opt;
}

// With --record, the backend of the run records it; Begin writes the start.
std::unique_ptr<Backend> Recorded(studio::RunRecorder& recorder, const app::CommandLine& cl,
                                  std::unique_ptr<Backend> backend) {
  // Wrapping has to happen before the engine takes ownership of the backend. Callers declare the
  // recorder ahead of the engine, so it is destroyed after the engine that owns the wrapped
  // backend.
  return cl.record.empty() ? std::move(backend) : recorder.Wrap(std::move(backend));
}
// True also means that no recording was asked for, so callers stop only on a real failure. They
// call it once services and content are set up and before the first tick.
bool BeginRecording(studio::RunRecorder& recorder, const app::CommandLine& cl, Engine& engine) {
  std::string error;
  if (cl.record.empty() || recorder.Begin(engine, cl.record, error)) return true;
  std::fprintf(stderr, "ringfall: cannot record: %s\n", error.c_str());
  return false;
}
void FinishRecording(studio::RunRecorder& recorder, const app::CommandLine& cl) {
  if (cl.record.empty()) return;
  // Finish comes before the frame and byte counts are read for the message.
  recorder.Finish();
  std::printf("ringfall: recorded %s into %s (%lld bytes)\n",
              app::Counted(recorder.Frames(), "frame", "frames").c_str(), cl.record.c_str(), recorder.Bytes());
}

int NothingToRecord() {
  std::fprintf(stderr, "ringfall: no window to record a run in; --headless records one without a window\n");
  return 2;
}

// Ends in one of two ways: with a level count and the bot, RunHeadlessAutoplay decides when to
// stop; otherwise the loop below counts frames.
int RunHeadless(const app::CommandLine& cl) {
  EngineOptions opt = BaseOptions(cl);
  opt.headless = true;
  studio::RunRecorder recorder;
  Engine engine(opt, Recorded(recorder, cl, std::make_unique<HeadlessBackend>(opt.fixedFrameTime)));
  engine.input().SetSafeInsets(cl.safeInsets);
  services::Configure(engine, app::ServiceOptionsFor(cl));
  content::RegisterGameContent(engine);
  if (!BeginRecording(recorder, cl, engine)) return 1;
  if (cl.autoplay && cl.levels > 0) {
    // The result code is kept until the recording is finished, so a run that reports failure still
    // gets its recording closed. The frame count option is not used on this path.
    int rc = app::RunHeadlessAutoplay(engine, cl.levels, false, cl.stats);
    FinishRecording(recorder, cl);
    return rc;
  }
  app::Session::Begin(cl.autoplay);
  // A negative count selects 600 frames, while 0 is taken literally and ticks none.
  int frames = cl.frames >= 0 ? cl.frames : 600;
  app::TickStats timing;
  for (int i = 0; i < frames && !engine.QuitRequested(); ++i) {
    timing.Begin();
    engine.Tick();
    timing.End(engine.frameCount());
  }
  FinishRecording(recorder, cl);
  if (cl.stats) timing.Print();
  std::printf("ringfall: ran %s headless (seed %u, data folder %s)\n",
              app::Counted(engine.frameCount(), "frame", "frames").c_str(), engine.seed(), engine.dataDir().c_str());
  return 0;
}

// Frame figures of the window, collected while --stats is on.
struct FrameFigures {
  // The three lists grow together, one entry per frame for which the backend gave figures.
  std::vector<double> drawMs, buildMs;
  std::vector<int> drawCalls;
  RenderStats last;
  void Add(Backend& b) {
    RenderStats s;
    // A backend without figures adds nothing, and Print then stays silent.
    if (!GetRenderStats(b, s)) return;
    last = s;
    drawMs.push_back(s.drawMs);
    buildMs.push_back(s.buildMs);
    drawCalls.push_back(s.drawCalls);
  }
  template <class T>
  static T Median(std::vector<T> v) {
    // Takes a copy because sorting would reorder the stored frames. For an even count it gives the
    // upper middle value: 1, 2, 3, 4 has index 4 / 2 = 2 and yields 3.
    if (v.empty()) return T{};
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  void Print() const {
    // Also protects the max_element below, whose result may not be dereferenced for an empty list.
    if (drawMs.empty()) return;
    std::printf(
        "ringfall: %zu frames drawn; median frame drawing %.2f ms (building the draw lists %.3f ms), "
        "draw calls median %d, most %d\n",
        drawMs.size(), Median(drawMs), Median(buildMs), Median(drawCalls),
        *std::max_element(drawCalls.begin(), drawCalls.end()));
    std::printf("ringfall: the 3D scene ended at scale %.2f (%dx%d of the %dx%d picture)\n", last.sceneScale,
                last.sceneWidth, last.sceneHeight, last.width, last.height);
  }
};

// Draws the frames (offscreen when there is no display) and writes the last one.
int RunScreenshot(const app::CommandLine& cl) {
  // The video driver has to be chosen before MakeSdlBackend starts video.
  if (!HasDisplay()) UseOffscreenVideo();
  SdlOptions win;
  win.width = cl.windowWidth;
  win.height = cl.windowHeight;
  win.safeInsets = cl.safeInsets;
  win.hidden = true;
  win.fixedFrameTime = 1.0 / 60.0;  // the same picture on every machine
  win.renderScale = cl.renderScale;
  // A screenshot is for looking at: smooth edges even on a software renderer,
  // where the window leaves them off to keep the frame rate (unless timing).
  if (!cl.stats) win.msaaSamples = 4;
  std::string error;
  auto backend = MakeSdlBackend(win, &error);
  if (!backend) {
    std::fprintf(stderr, "ringfall: cannot draw: %s\n", error.c_str());
    return 1;
  }
  EngineOptions opt = BaseOptions(cl);
  opt.headless = false;
  Engine engine(opt, std::move(backend));
  services::Configure(engine, app::ServiceOptionsFor(cl));
  content::RegisterGameContent(engine);
  app::Session::Begin(cl.autoplay);
  // Unlike the headless run, 0 also selects the default, because a picture needs at least one
  // drawn frame.
  int frames = cl.frames > 0 ? cl.frames : 120;
  FrameFigures figures;
  // With timing on, the frames are ticked here so that figures can be taken after each one.
  // Otherwise RenderFramesToPng both runs the frames and writes the picture.
  if (cl.stats) {
    SetMeasureDrawing(engine.backend(), true);
    for (int i = 0; i < frames; ++i) {
      engine.Tick();
      figures.Add(engine.backend());
    }
    if (!SaveScreenshot(engine.backend(), cl.screenshot, &error)) {
      std::fprintf(stderr, "ringfall: no screenshot: %s\n", error.c_str());
      return 1;
    }
  } else if (!RenderFramesToPng(engine, frames, cl.screenshot, &error)) {
    std::fprintf(stderr, "ringfall: no screenshot: %s\n", error.c_str());
    return 1;
  }
  // Prints nothing unless the timing branch collected frames.
  figures.Print();
  RenderStats stats;
  GetRenderStats(engine.backend(), stats);
  std::printf("ringfall: wrote %s (%dx%d, frame %d, %d draw calls, %s)\n", cl.screenshot.c_str(), stats.width,
              stats.height, engine.frameCount(), stats.drawCalls, stats.glVersion.c_str());
  return 0;
}

// No display: a short demo with the bot, a screenshot of it, and how to play.
int RunNoDisplayDemo(const app::CommandLine& cl) {
  std::printf("ringfall: no display found, so here is a short demo played by the bot.\n\n");
  // Works on a copy with the bot switched on, which also makes BaseOptions choose the scratch
  // folder when no data folder was given.
  app::CommandLine demo = cl;
  demo.autoplay = true;
  EngineOptions opt = BaseOptions(demo);
  {
    // The block destroys this engine before RunScreenshot builds a second one on the same data
    // folder.
    Engine engine(opt);
    services::Configure(engine, app::ServiceOptionsFor(demo));
    content::RegisterGameContent(engine);
    app::RunHeadlessAutoplay(engine, 3);
  }
  app::CommandLine shot = demo;
  shot.screenshot = "ringfall-demo.png";
  // At the fixed 1/60 second per frame, 150 frames are 2.5 seconds of play.
  shot.frames = 150;
  std::printf("\n");
  // The code is kept so that the instructions are still printed when the picture could not be
  // made.
  int rc = RunScreenshot(shot);
  std::printf(
      "\nTo play in a window, run this on a desktop with a display:\n"
      "    build/release/src/ringfall            (hold the mouse button to smash)\n"
      "Other ways to run it without a display:\n"
      "    build/release/src/ringfall --headless --autoplay --levels 10\n"
      "    build/release/src/ringfall --screenshot shot.png --frames 200 --autoplay\n");
  return rc;
}

int RunWindow(const app::CommandLine& cl) {
  SdlOptions win;
  win.width = cl.windowWidth;
  win.height = cl.windowHeight;
  win.safeInsets = cl.safeInsets;
  win.renderScale = cl.renderScale;
  std::string error;
  auto backend = MakeSdlBackend(win, &error);
  if (!backend) {
    std::fprintf(stderr, "ringfall: cannot open a window: %s\n", error.c_str());
    // The demo is no substitute here, since it does not record.
    if (!cl.record.empty()) return NothingToRecord();
    return RunNoDisplayDemo(cl);
  }
  EngineOptions opt = BaseOptions(cl);
  opt.headless = false;
  studio::RunRecorder recorder;
  Engine engine(opt, Recorded(recorder, cl, std::move(backend)));
  services::Configure(engine, app::ServiceOptionsFor(cl));
  content::RegisterGameContent(engine);
  if (!BeginRecording(recorder, cl, engine)) return 1;
  app::Session::Begin(cl.autoplay);
  FrameFigures figures;
  app::TickStats timing;
  if (cl.stats) SetMeasureDrawing(engine.backend(), true);
  // A negative count runs until the engine is asked to quit; otherwise whichever comes first ends
  // the loop.
  for (int i = 0; (cl.frames < 0 || i < cl.frames) && !engine.QuitRequested(); ++i) {
    timing.Begin();
    engine.Tick();
    timing.End(engine.frameCount());
    if (cl.stats) figures.Add(engine.backend());
  }
  FinishRecording(recorder, cl);
  figures.Print();
  if (cl.stats) timing.Print();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before the arguments are looked at, so every start sweeps, including the subcommands and
  // --help.
  ScratchFolder::SweepStale();
  // Subcommands count only as the first argument and are handled before ParseCommandLine, which
  // therefore does not see them.
  if (argc > 1 && std::strcmp(argv[1], "tower") == 0)
    return RunTowerView(argc, argv, [](const TowerViewOptions& o, std::string& error) {
      if (!studio::DrawTowerPicture(o, error)) return false;
      std::printf("ringfall tower: wrote %s\n", o.png.string().c_str());
      return true;
    });
  if (argc > 1 && std::strcmp(argv[1], "difficulty") == 0) return studio::RunDifficulty(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "monkey") == 0) return studio::RunMonkeyCommand(argc, argv);

  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto cl = app::ParseCommandLine(args, error);
  if (!cl) {
    std::fprintf(stderr, "ringfall: %s\nRun 'ringfall --help' for the options.\n", error.c_str());
    return 2;
  }
  if (cl->help) {
    std::fputs(app::Usage(), stdout);
    return 0;
  }
  // Applied before the mode is chosen, so it covers each of the modes below.
  app::ApplyDeviceOptions(*cl);
  // The order sets which option wins: replay over headless, headless over screenshot. The bot with
  // a level count runs without a window even on a desktop, so the display is looked for only after
  // that.
  if (!cl->replay.empty()) return studio::RunReplay(*cl);
  if (cl->headless) return RunHeadless(*cl);
  if (!cl->screenshot.empty()) return RunScreenshot(*cl);
  if (cl->autoplay && cl->levels > 0) return RunHeadless(*cl);
  if (!HasDisplay()) return cl->record.empty() ? RunNoDisplayDemo(*cl) : NothingToRecord();
  return RunWindow(*cl);
}
