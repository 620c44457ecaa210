// The ringfall executable: parses the command line, starts the engine with the
// game's content and runs the frame loop.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Session.h"
#include "content/GameplayScene.h"
#include "content/TowerView.h"
#include "platform/core/Engine.h"
#include "platform/log/Debug.h"

using namespace ringfall;
using namespace ringfall::platform;

int main(int argc, char** argv) {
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

  EngineOptions opt;
  opt.seed = cl->seed.value_or(0);
  opt.dataDir = cl->dataDir;
  opt.headless = true;
  if (!cl->headless)
    std::printf("ringfall: the window is not built yet; running headless (see --help)\n");

  Engine engine(opt);
  content::RegisterGameContent(engine);
  if (cl->autoplay && cl->levels > 0) return app::RunHeadlessAutoplay(engine, cl->levels);

  app::Session::Begin(cl->autoplay);
  int frames = cl->frames >= 0 ? cl->frames : 600;
  for (int i = 0; i < frames && !engine.QuitRequested(); ++i) engine.Tick();
  std::printf("ringfall: ran %d frames headless (seed %u, data folder %s)\n", engine.frameCount(), engine.seed(),
              engine.dataDir().c_str());
  return 0;
}
