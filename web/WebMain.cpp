// The game in a browser: the page passes its address's settings as arguments
// (?seed=7&remote-config=URL -> --seed 7 --remote-config URL), the save lives in the browser's storage (mounted by
// the page at kDataFolder), and the browser runs the frames.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/CommandLine.h"
#include "app/Session.h"
#include "content/GameContent.h"
#include "core/Ball.h"
#include "core/Gameplay.h"
#include "platform/backend/web/WebBackend.h"
#include "platform/core/Engine.h"
#include "platform/log/Debug.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"
#include "player/Profile.h"
#include "services/ServiceOptions.h"
#include "shell/SceneManager.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {

// Where the page mounts the browser's persistent storage (web/pre.js).
constexpr const char* kDataFolder = "/ringfall";

std::unique_ptr<Engine> g_engine;
// What the game's bot, which sees what a player sees, would do now: the tests
// play their touches by it.
app::Bot g_advisor;
std::string g_status;

// Where the main camera shows a world point, in picture pixels from the top left;
// false when it is behind the camera or there is no camera.
bool OnPicture(Vector3 world, const WebStats& stats, float& x, float& y) {
  Camera* cam = Camera::main();
  if (!cam || stats.width <= 0) return false;
  Vector3 view = cam->worldToCameraMatrix().MultiplyPoint(world);
  if (view.z <= 0.f) return false;
  Vector3 ndc = cam->projectionMatrix().MultiplyPoint(view);
  x = (ndc.x * 0.5f + 0.5f) * static_cast<float>(stats.width);
  y = (0.5f - ndc.y * 0.5f) * static_cast<float>(stats.height);
  return true;
}

// The screens shown, bottom to top ("Gameplay,Home"), popups last.
std::string VisibleScreens() {
  std::string out;
  auto* manager = Velmar::SceneManager::Existing();
  if (!manager) return out;
  auto add = [&out](const Velmar::SceneBase* s) {
    if (!s) return;
    if (!out.empty()) out += ",";
    out += Velmar::SceneNames::GetSceneName(s->id);
  };
  for (const auto& s : manager->VisibleScenes()) add(s.Get());
  for (const auto& p : manager->VisiblePopups()) add(p.Get());
  return out;
}

// A screen is opening or closing (touches then go to its shield, not the game).
bool ScreensBusy() {
  auto* manager = Velmar::SceneManager::Existing();
  return manager && (manager->Busy() || manager->QueuedActions() > 0);
}

}  // namespace

// The game's state for the page and its tests, as JSON. Safe at any time once the
// module runs: it only reads what the game has made, and makes nothing itself
// (before the first frame there is no game yet, and the answer says so).
extern "C" EMSCRIPTEN_KEEPALIVE const char* ringfall_status() {
  WebStats stats;
  if (g_engine) GetWebStats(g_engine->backend(), stats);
  Gameplay* g = g_engine ? Gameplay::Instance() : nullptr;
  float ballX = -1.f, ballY = -1.f;
  if (g && g->GetBall() && !OnPicture(g->GetBall()->transform()->position(), stats, ballX, ballY)) ballX = ballY = -1.f;
  Profile* p = Profile::Existing();
  const char* state = !g ? "none" : g->IsPlaying() ? "playing" : g->IsWon() ? "won" : g->IsLost() ? "lost" : "other";
  char buf[768];
  std::snprintf(buf, sizeof buf,
                "{\"frame\":%d,\"time\":%.3f,\"level\":%d,\"score\":%d,\"state\":\"%s\",\"fps\":%.1f,\"width\":%d,"
                "\"height\":%d,\"scale\":%.3f,\"sceneWidth\":%d,\"sceneHeight\":%d,\"pixelRatio\":%.2f,\"samples\":%d,"
                "\"ballX\":%.1f,\"ballY\":%.1f,\"screens\":\"%s\",\"busy\":%s,\"held\":%s,\"botHolds\":%s}",
                g_engine ? g_engine->frameCount() : 0, g_engine ? g_engine->unscaledTime() : 0.f, p ? p->Level() : 0,
                g ? g->Score() : 0, state, stats.framesPerSecond, stats.width, stats.height, stats.sceneScale,
                stats.sceneWidth, stats.sceneHeight, stats.pixelRatio, stats.samples, ballX, ballY,
                VisibleScreens().c_str(), ScreensBusy() ? "true" : "false", g && g->Touched() ? "true" : "false",
                g && g->IsPlaying() && g_advisor.WantsHold(*g) ? "true" : "false");
  g_status = buf;
  return g_status.c_str();
}

// Whether the interface takes a touch at a point of the picture (pixels from the
// top left): a touch there presses a button or lands on a label, not the game.
extern "C" EMSCRIPTEN_KEEPALIVE int ringfall_ui_at(float x, float y) {
  WebStats stats;
  if (!g_engine || !GetWebStats(g_engine->backend(), stats)) return 0;
  return EventSystem::RaycastGraphic({x, static_cast<float>(stats.height) - y}) != nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* ringfall_renderer() {
  static std::string renderer;
  WebStats stats;
  if (g_engine) GetWebStats(g_engine->backend(), stats);
  renderer = stats.renderer;
  return renderer.c_str();
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto cl = app::ParseCommandLine(args, error);
  if (!cl) {
    std::fprintf(stderr, "ringfall: %s (the page's address settings are ignored)\n", error.c_str());
    cl = app::CommandLine{};
  }
  WebOptions web;
  web.renderScale = cl->renderScale;
  auto backend = MakeWebBackend(web, &error);
  if (!backend) {
    std::fprintf(stderr, "ringfall: cannot draw: %s\n", error.c_str());
    EM_ASM(
        {
          if (Module.onNoWebGL) Module.onNoWebGL(UTF8ToString($0));
        },
        error.c_str());
    return 1;
  }
  EngineOptions opt;
  opt.seed = cl->seed.value_or(0);
  opt.dataDir = cl->dataDir.empty() ? kDataFolder : cl->dataDir;
  opt.headless = false;
  g_engine = std::make_unique<Engine>(opt, std::move(backend));
  services::Configure(*g_engine, app::ServiceOptionsFor(*cl));
  content::RegisterGameContent(*g_engine);
  app::Session::Begin(cl->autoplay);
  RunInBrowser(*g_engine);
  return 0;
}
