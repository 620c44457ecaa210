/*
 * Drives the game back to play with rounds of a back key and a tap, and breaks the run when too
 * many rounds fail. StartWhenDue notes the level and queues the first round in Touches; Step,
 * called after a frame, ends the probe on success or queues another round once the last has played
 * out. Success also sets when the next probe may start.
 */
#include "studio/monkey/Probe.h"

#include <algorithm>

#include "core/Gameplay.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "player/Profile.h"
#include "services/LocalAdNetwork.h"
#include "services/UITuning.h"
#include "shell/SceneManager.h"
#include "studio/monkey/Report.h"
#include "studio/monkey/Touches.h"

namespace ringfall::studio::detail {

using namespace platform;

namespace {

// "Back, then a tap in the middle" rounds a probe may take to reach play.
constexpr int kRounds = 40;
constexpr int kWait = 40;  // frames after each key and tap

}  // namespace

Vector2 ClearOf(const GameObject* panel, Vector2 wanted, int height) {
  auto clear = [&](Vector2 p) {
    Graphic* hit = EventSystem::RaycastGraphic(p);
    return !hit || !Under(hit->transform(), panel);
  };
  if (!panel || clear(wanted)) return wanted;
  constexpr float kStep = 40.f;
  // Tries points 40 pixels further out each time, the smaller y first: from y 500 that is 460,
  // 540, 420, 580. Points off the screen are skipped, and when none is clear `wanted` itself comes
  // back.
  for (float d = kStep; d < static_cast<float>(height); d += kStep)
    for (float y : {wanted.y - d, wanted.y + d})
      if (y >= 0.f && y < static_cast<float>(height) && clear({wanted.x, y})) return {wanted.x, y};
  return wanted;
}

// A run of 1800 frames starts its probe at frame 600 at the latest, whatever the draw.
void Probe::Schedule(long frames) { next_ = std::min<long>(soak_.Int(10, 25) * kFps, frames / 3); }

bool Probe::StartWhenDue() {
  if (soak_.frame < next_) return false;
  running_ = true;
  frames_ = 0;
  round_ = 0;
  level_ = soak_.Find<Profile>() ? soak_.Find<Profile>()->Level() : 0;
  if (touches_.FingerDown()) touches_.Up();
  if (touches_.Paused()) touches_.Resume();
  Round();
  return true;
}

void Probe::Round() {
  ++round_;
  touches_.Key();
  touches_.Wait(kWait);
  touches_.Tap([this] { return TapPoint(); });
  touches_.Wait(kWait);
}

Vector2 Probe::TapPoint() const {
  const Velmar::UITuning* tuning = soak_.Find<Velmar::UITuning>();
  return ClearOf(tuning ? tuning->gameObject() : nullptr, kMiddle, soak_.engine->input().screenHeight());
}

bool Probe::InPlay() {
  SceneManager* m = soak_.Find<SceneManager>();
  Gameplay* g = Gameplay::Instance();
  if (!m || !g || !g->IsPlaying() || m->SplashShown() || m->OpenPending(SceneID::Home)) return false;
  if (!m->VisiblePopups().empty() || m->Busy() || m->QueuedActions() > 0) return false;
  if (m->loadingShield && m->loadingShield->gameObject()->activeSelf()) return false;
  if (soak_.network && soak_.network->Busy()) return false;
  const auto& scenes = m->VisibleScenes();
  return !scenes.empty() && scenes.back().Get() && scenes.back()->id == SceneID::Gameplay;
}

void Probe::Step() {
  if (!running_) return;
  ++frames_;
  // A level gained ends the probe too, even when a popup or the win screen keeps InPlay false.
  Profile* p = soak_.Find<Profile>();
  if (InPlay() || (p && p->Level() > level_)) {
    running_ = false;
    touches_.Clear();
    if (touches_.FingerDown()) touches_.Up();
    ++soak_.report.probes;
    soak_.report.longestProbe = std::max(soak_.report.longestProbe, frames_);
    next_ = soak_.frame + soak_.Int(10, 40) * kFps;
    return;
  }
  if (!touches_.Idle()) return;
  // Reached only when the queue is empty, so the last round still gets its full wait.
  if (round_ >= kRounds)
    return soak_.Break("a dead end: " + std::to_string(kRounds) +
                       " rounds of back and a tap in the middle did not lead back to play (on " + ShownState(soak_) +
                       ")");
  Round();
}

}  // namespace ringfall::studio::detail
