#include "app/Session.h"

#include "app/Counted.h"
#include "app/TickStats.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "content/ShellScenes.h"
#include "foundation/Config.h"
#include "core/Gameplay.h"
#include "platform/core/ProcessInfo.h"
#include "platform/log/Debug.h"
#include "platform/ui/RectTransform.h"
#include "player/Profile.h"
#include "services/Ads.h"
#include "shell/SceneManager.h"
#include "shell/screens/UIRevive.h"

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
  a.revived = revived;
  attempts.push_back(a);
  if (onAttempt) onAttempt(a);
  if (AttemptObserver) AttemptObserver(a);
  if (autoplay && bot.Holding()) {
    Engine::Current().input().FingerUp(0, {0, 0});
  }
  bot.Reset();
}

void Session::LateUpdate() {
  if (autoplay && tapPending) {
    // The second half of the bot's tap on a screen's button.
    Engine::Current().input().FingerUp(kTapFinger, tapAt);
    tapPending = false;
  }
  Gameplay* g = Gameplay::Instance();
  if (g && !running && g->IsPlaying()) {
    // A new attempt has started: a new level, or the lost one revived by a video.
    revived = g->Handle() == finished;
    if (!revived) triedRevive = false;
    running = true;
    frames = 0;
    startScore = g->Score();
    Profile* p = Profile::Instance();
    level = p ? p->Level() : 0;
  }
  if (running && g) {
    ++frames;
    if (g->IsWon() || g->IsLost()) {
      Finish(g->IsWon());
    } else if (frames > maxFrames) {
      Debug::LogWarning("Session: an attempt ran out of time; the level starts again");
      Finish(false);
      if (auto* screens = SceneManager::Instance()) screens->ReloadScene(SceneID::Gameplay);
    }
  }
  if (!autoplay) return;
  if (DriveScreens()) return;
  if (running && g) bot.Drive(*g, Engine::Current().input());
}

// The bot on the screens over the game, as a player: a popup (the rating
// request) is sent away with the back key; on the level-complete screen, after
// a moment to look at it, the button that leads on is pressed. True while a
// screen has the bot's attention.
bool Session::DriveScreens() {
  SceneManager* screens = SceneManager::Instance();
  if (!screens) return false;
  ++screenFrames;
  if (!screens->VisiblePopups().empty()) {
    if (!screens->Busy() && screenFrames % 20 == 0) {
      Engine::Current().input().KeyDown(KeyCode::Escape);
      Engine::Current().input().KeyUp(KeyCode::Escape);
    }
    return true;
  }
  // The revive screen: watch the video when one is offered, once a run; else decline.
  if (auto* revive = dynamic_cast<UIRevive*>(screens->GetLoadedScene(SceneID::Revive));
      revive && revive->gameObject()->activeInHierarchy()) {
    if (screenFrames > kLookAtScreenFrames && !screens->Busy() && !revive->Requesting()) {
      Ads* ads = Ads::Instance();
      if (!triedRevive && ads && ads->RewardedVideoReady()) {
        triedRevive = true;
        TapButton(revive, "ReviveButton");
      } else {
        TapButton(revive, "NoThanksButton");
      }
    }
    return true;
  }
  SceneBase* complete = screens->GetLoadedScene(SceneID::Complete);
  if (complete && complete->gameObject()->activeInHierarchy()) {
    if (screenFrames > kLookAtScreenFrames && !screens->Busy()) TapButton(complete, "NextButton");
    return true;
  }
  screenFrames = 0;
  return false;
}

void Session::TapButton(SceneBase* screen, std::string_view name) {
  Transform* t = screen->transform()->Find(name);
  auto* rt = t ? t->gameObject()->GetComponent<RectTransform>() : nullptr;
  if (!rt || tapPending) return;
  Vector3 c[4];
  rt->GetScreenCorners(c);
  tapAt = {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
  Engine::Current().input().FingerDown(kTapFinger, tapAt);
  tapPending = true;
  screenFrames = 0;
}

void PrintAttempt(const Attempt& a) {
  std::printf("level %3d  %-4s  rings %3d  frames %5d  memory %5.1f MB%s\n", a.level, a.won ? "won" : "lost", a.rings,
              a.frames, static_cast<double>(ResidentMemoryBytes()) / (1024.0 * 1024.0), a.revived ? "  (revived)" : "");
}

int RunHeadlessAutoplay(Engine& engine, int levels, bool quiet, bool stats) {
  Session* session = Session::Begin(true);
  int played = 0;
  session->onAttempt = [&](const Attempt& a) {
    if (a.won) ++played;
    if (!quiet) PrintAttempt(a);
  };
  // Losses are retried, so bound the whole run as well: from the moment play can
  // start, since the start-up may wait for a slow fetch. That wait is on the wall
  // clock, as in a window, so meanwhile the loop keeps time instead of spinning.
  const long long frameBudget = static_cast<long long>(levels) * 60 * 600;
  long long ticks = 0, budgetSpent = 0;
  TickStats timing;
  while (played < levels && !engine.QuitRequested() && budgetSpent < frameBudget) {
    Config* config = Config::Instance();
    const bool startingUp = !config || !config->StartedUp();
    const bool waiting = config && config->WaitingForRemote();
    if (stats) timing.Begin();
    engine.Tick();
    ++ticks;
    if (stats) timing.End(engine.frameCount());
    if (!startingUp) ++budgetSpent;
    if (waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (played < levels && budgetSpent >= frameBudget)
    Debug::LogWarning("autoplay: the run's " + std::to_string(frameBudget) + " frames ran out before " +
                      Counted(levels, "level was", "levels were") + " won");
  const auto& all = session->Attempts();
  int wins = session->Wins();
  long long frames = 0;
  for (auto& a : all) frames += a.frames;
  std::printf("autoplay: %s, %d won, %d lost (%.1f%% won), %lld frames played, %lld in all with the screens\n",
              Counted(static_cast<long long>(all.size()), "attempt", "attempts").c_str(), wins,
              static_cast<int>(all.size()) - wins, all.empty() ? 0.0 : 100.0 * wins / static_cast<double>(all.size()),
              frames, ticks);
  if (stats) timing.Print();
  return played >= levels ? 0 : 1;
}

}  // namespace ringfall::app
