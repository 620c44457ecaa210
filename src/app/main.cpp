// The ringfall executable: parses the command line, starts the engine with the
// game's content on a window (or headless) and runs the frame loop.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Session.h"
#include "content/GameplayScene.h"
#include "content/TowerView.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/Engine.h"
#include "platform/log/Debug.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {

// The settings the run modes share; a mode that draws sets headless to false itself afterwards.
// Without a seed on the command line the seed is 0, so such runs start from the same one.
EngineOptions BaseOptions(const app::CommandLine& cl) {
  EngineOptions opt;
  opt.seed = cl.seed.value_or(0);
  opt.dataDir = cl.dataDir;
  return opt;
}

// With the bot and a level count, RunHeadlessAutoplay decides when to stop and gives the exit
// status; otherwise a plain count of ticks is run and the status is 0.
int RunHeadless(const app::CommandLine& cl) {
  EngineOptions opt = BaseOptions(cl);
  opt.headless = true;
  Engine engine(opt);
  content::RegisterGameContent(engine);
  if (cl.autoplay && cl.levels > 0) return app::RunHeadlessAutoplay(engine, cl.levels);
  app::Session::Begin(cl.autoplay);
  // A negative count stands for none given and becomes 600. Zero is taken at its word here and
  // runs no tick, whereas RunScreenshot turns it into 120, since it needs a last frame to write.
  int frames = cl.frames >= 0 ? cl.frames : 600;
  for (int i = 0; i < frames && !engine.QuitRequested(); ++i) engine.Tick();
  std::printf("ringfall: ran %d frames headless (seed %u, data folder %s)\n", engine.frameCount(), engine.seed(),
              engine.dataDir().c_str());
  return 0;
}

// Draws the frames (offscreen when there is no display) and writes the last one.
int RunScreenshot(const app::CommandLine& cl) {
  // Has to come before MakeSdlBackend, so that the backend is made with offscreen video already
  // chosen.
  if (!HasDisplay()) UseOffscreenVideo();
  SdlOptions win;
  win.width = cl.windowWidth;
  win.height = cl.windowHeight;
  win.hidden = true;
  win.fixedFrameTime = 1.0 / 60.0;  // the same picture on every machine
  std::string error;
  auto backend = MakeSdlBackend(win, &error);
  if (!backend) {
    std::fprintf(stderr, "ringfall: cannot draw: %s\n", error.c_str());
    return 1;
  }
  EngineOptions opt = BaseOptions(cl);
  opt.headless = false;
  // The engine takes the backend over, so from here on it is reached through engine.backend().
  Engine engine(opt, std::move(backend));
  content::RegisterGameContent(engine);
  app::Session::Begin(cl.autoplay);
  int frames = cl.frames > 0 ? cl.frames : 120;
  if (!RenderFramesToPng(engine, frames, cl.screenshot, &error)) {
    std::fprintf(stderr, "ringfall: no screenshot: %s\n", error.c_str());
    return 1;
  }
  RenderStats stats;
  GetRenderStats(engine.backend(), stats);
  std::printf("ringfall: wrote %s (%dx%d, frame %d, %d draw calls, %s)\n", cl.screenshot.c_str(), stats.width,
              stats.height, engine.frameCount(), stats.drawCalls, stats.glVersion.c_str());
  return 0;
}

// No display: a short demo with the bot, a screenshot of it, and how to play.
int RunNoDisplayDemo(const app::CommandLine& cl) {
  std::printf("ringfall: no display found, so here is a short demo played by the bot.\n\n");
  EngineOptions opt = BaseOptions(cl);
  {
    // The block ends this engine's life before RunScreenshot makes a second one.
    Engine engine(opt);
    content::RegisterGameContent(engine);
    app::RunHeadlessAutoplay(engine, 3);
  }
  // The copy keeps the seed, data folder and window size given, and overrides just what the
  // picture needs.
  app::CommandLine shot = cl;
  shot.autoplay = true;
  shot.screenshot = "ringfall-demo.png";
  shot.frames = 150;
  std::printf("\n");
  int rc = RunScreenshot(shot);
  std::printf("\nTo play in a window, run this on a desktop with a display:\n"
              "    build/release/src/ringfall            (hold the mouse button or space to smash)\n"
              "Other ways to run it without a display:\n"
              "    build/release/src/ringfall --headless --autoplay --levels 10\n"
              "    build/release/src/ringfall --screenshot shot.png --frames 200 --autoplay\n");
  return rc;
}

int RunWindow(const app::CommandLine& cl) {
  SdlOptions win;
  win.width = cl.windowWidth;
  win.height = cl.windowHeight;
  if (cl.frames > 0) win.fixedFrameTime = 0.0;
  std::string error;
  auto backend = MakeSdlBackend(win, &error);
  if (!backend) {
    std::fprintf(stderr, "ringfall: cannot open a window: %s\n", error.c_str());
    return RunNoDisplayDemo(cl);
  }
  EngineOptions opt = BaseOptions(cl);
  opt.headless = false;
  Engine engine(opt, std::move(backend));
  content::RegisterGameContent(engine);
  app::Session::Begin(cl.autoplay);
  // A negative count plays until the player quits; zero leaves at once, and 5 ticks five times
  // unless a quit comes first.
  for (int i = 0; (cl.frames < 0 || i < cl.frames) && !engine.QuitRequested(); ++i) engine.Tick();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Goes first because the tower view takes the raw arguments, which ParseCommandLine then does
  // not see.
  if (argc > 1 && std::strcmp(argv[1], "tower") == 0) return RunTowerView(argc, argv);

  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto cl = app::ParseCommandLine(args, error);
  if (!cl) {
    std::fprintf(stderr, "ringfall: %s\n\n%s", error.c_str(), app::Usage());
    return 2;
  }
  if (cl->help) {
    std::fputs(app::Usage(), stdout);
    return 0;
  }
  // The order of these tests settles combined options: --headless wins over --screenshot, and
  // --screenshot over --autoplay with --levels. That last pair means a headless bot run even when
  // --headless is not given.
  if (cl->headless) return RunHeadless(*cl);
  if (!cl->screenshot.empty()) return RunScreenshot(*cl);
  if (cl->autoplay && cl->levels > 0) return RunHeadless(*cl);
  if (!HasDisplay()) return RunNoDisplayDemo(*cl);
  return RunWindow(*cl);
}
