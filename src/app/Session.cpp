#include "app/Session.h"

#include <cstdio>

#include "content/ShellScenes.h"
#include "core/Gameplay.h"
#include "platform/core/ProcessInfo.h"
#include "platform/log/Debug.h"
#include "player/Profile.h"
#include "shell/SceneManager.h"

namespace ringfall::app {

using namespace platform;

Session* Session::Begin(bool autoplay) {
  GameObject* obj = CreateObject("Session");
  DontDestroyOnLoad(obj);
  auto* s = obj->AddComponent<Session>();
  s->autoplay = autoplay;
  content::LoadBootScene(Engine::Current());
  return s;
}

int Session::Wins() const {
  int n = 0;
  for (auto& a : attempts) n += a.won ? 1 : 0;
  return n;
}

void Session::Finish(bool won) {
  if (!running) return;
  running = false;
  Gameplay* g = Gameplay::Instance();
  if (g) finished = g->Handle();
  Attempt a;
  a.level = level;
  a.won = won;
  a.rings = g ? g->Score() - startScore : 0;
  a.frames = frames;
  attempts.push_back(a);
  if (onAttempt) onAttempt(a);
  if (autoplay && bot.Holding()) {
    Engine::Current().input().FingerUp(0, {0, 0});
  }
  bot.Reset();
}

void Session::LateUpdate() {
  Gameplay* g = Gameplay::Instance();
  if (!g) return;
  if (!running && g->IsPlaying() && !(g->Handle() == finished)) {
    // A new attempt has started.
    running = true;
    frames = 0;
    startScore = g->Score();
    Profile* p = Profile::Instance();
    level = p ? p->Level() : 0;
  }
  if (!running) return;
  ++frames;
  if (g->IsWon() || g->IsLost()) {
    Finish(g->IsWon());
    return;
  }
  if (frames > maxFrames) {
    Debug::LogWarning("Session: an attempt ran out of time; the level starts again");
    Finish(false);
    if (auto* screens = SceneManager::Instance()) screens->ReloadScene(SceneID::Gameplay);
    return;
  }
  if (autoplay) bot.Drive(*g, Engine::Current().input());
}

int RunHeadlessAutoplay(Engine& engine, int levels, bool quiet) {
  Session* session = Session::Begin(true);
  int played = 0;
  session->onAttempt = [&](const Attempt& a) {
    if (a.won) ++played;
    if (!quiet)
      std::printf("level %3d  %-4s  rings %3d  frames %5d  memory %5.1f MB\n", a.level, a.won ? "won" : "lost", a.rings,
                  a.frames, static_cast<double>(ResidentMemoryBytes()) / (1024.0 * 1024.0));
  };
  // Losses are retried, so bound the whole run as well.
  const long long frameBudget = static_cast<long long>(levels) * 60 * 600;
  long long ticks = 0;
  while (played < levels && !engine.QuitRequested() && ticks < frameBudget) {
    engine.Tick();
    ++ticks;
  }
  const auto& all = session->Attempts();
  int wins = session->Wins();
  long long frames = 0;
  for (auto& a : all) frames += a.frames;
  std::printf("autoplay: %d attempts, %d won, %d lost (%.1f%% won), %lld frames played\n", static_cast<int>(all.size()),
              wins, static_cast<int>(all.size()) - wins,
              all.empty() ? 0.0 : 100.0 * wins / static_cast<double>(all.size()), frames);
  return played >= levels ? 0 : 1;
}

}  // namespace ringfall::app
