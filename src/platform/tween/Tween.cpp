/*
 * Animates values over time through a shared state: a factory fills it with an apply function that
 * writes the value at a given progress and, where the start is not given, a capture function that
 * reads it. The state goes to the engine's TweenManager, whose Advance takes it through delay,
 * capture, easing, apply and callbacks, then drops it once killed or completed. A Tween is a
 * handle on that same state, so chained setters, Pause and Kill act on what the manager is
 * running, and do nothing on an empty handle. Capture has to precede apply, which works from the
 * captured start.
 */
#include "platform/tween/Tween.h"

#include <exception>

#include "platform/log/Debug.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/scene/Transform.h"

namespace ringfall::platform {

// Maps linear progress 0..1 to eased progress, with 0 giving 0 and 1 giving 1 up to float
// rounding. The Back curves leave that range on the way: OutBack at 0.5 gives about 1.088 and
// InBack about -0.088, so setters must accept values slightly past either end.
float Evaluate(Ease ease, float t) {
  constexpr float kBack = 1.70158f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return -t * (t - 2.f);
    case Ease::InQuad:
      return t * t;
    case Ease::InOutQuad:
      // Both halves meet at t = 0.5, where each formula gives 0.5.
      return t < 0.5f ? 2.f * t * t : -1.f + (4.f - 2.f * t) * t;
    case Ease::OutCubic: {
      float u = t - 1.f;
      return u * u * u + 1.f;
    }
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutBack: {
      float u = t - 1.f;
      return u * u * ((kBack + 1.f) * u + kBack) + 1.f;
    }
    case Ease::InBack:
      return t * t * ((kBack + 1.f) * t - kBack);
    case Ease::OutSine:
      return std::sin(t * Mathf::PI * 0.5f);
    case Ease::InOutSine:
      return -0.5f * (std::cos(Mathf::PI * t) - 1.f);
  }
  return t;
}

namespace {
// A null target leaves hasTarget false, so the tween is not tied to an object's life. A negative
// duration becomes 0, which Advance treats as an immediate jump to the end.
std::shared_ptr<detail::TweenState> Make(const Object* target, float duration) {
  auto s = std::make_shared<detail::TweenState>();
  if (target) {
    s->target = target->Handle();
    s->hasTarget = true;
  }
  s->duration = std::max(0.f, duration);
  return s;
}

// The manager and the returned handle share one state. The tween is therefore already registered
// when the caller chains SetEase or SetDelay, and those still take effect before the next Advance.
Tween Launch(std::shared_ptr<detail::TweenState> s) {
  Engine::Current().tweens().Add(s);
  return Tween(std::move(s));
}

bool TargetAlive(const detail::TweenState& s) {
  return !s.hasTarget || detail::CurrentTable().Get(s.target) != nullptr;
}
}  // namespace

Tween& Tween::SetEase(Ease e) {
  if (s_) s_->ease = e;
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (s_) {
    // Zero loops would have no end condition, because Advance stops on the count just for positive
    // values, so 0 is read as a single run. Negative values stay as they are and run endlessly.
    s_->loops = loops == 0 ? 1 : loops;
    s_->loopType = type;
  }
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  if (s_) s_->delay = seconds;
  return *this;
}
Tween& Tween::SetUpdate(bool unscaled) {
  if (s_) s_->realtime = unscaled;
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (s_) s_->onUpdate = std::move(fn);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (s_) s_->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
  if (s_) s_->onLoopEnd = std::move(fn);
  return *this;
}
void Tween::Pause() {
  if (s_) s_->playing = false;
}
void Tween::Play() {
  if (s_) s_->playing = true;
}
void Tween::Restart() {
  if (!s_) return;
  // A tween that has not started has captured nothing, so there is no start value to write back
  // yet. The started flag stays set, so a restarted tween reuses its first captured start instead
  // of reading the current value.
  if (s_->started && s_->apply && TargetAlive(*s_)) s_->apply(0.f);
  s_->elapsed = 0;
  s_->delayElapsed = 0;
  s_->completedLoops = 0;
  s_->playing = true;
  if (s_->killed || s_->completed) {
    s_->killed = s_->completed = false;
    Engine::Current().tweens().Add(s_);
  }
}
void Tween::Kill(bool complete) {
  if (!s_ || s_->killed || s_->completed) return;
  // With a dead target the completion is skipped: nothing is written, onComplete stays silent and
  // the tween is just marked killed.
  if (complete && TargetAlive(*s_)) {
    // A tween killed during its delay has not read its start value, and apply would otherwise
    // interpolate from the default one.
    if (!s_->started && s_->capture) s_->capture();
    s_->started = true;
    // An even number of Yoyo cycles ends where it began: 2 loops go out and back and finish at 0,
    // 3 loops finish at 1.
    bool yoyoEnd = s_->loopType == LoopType::Yoyo && s_->loops > 0 && s_->loops % 2 == 0;
    if (s_->apply) s_->apply(yoyoEnd ? 0.f : 1.f);
    // Set before the callback, so a Kill on the same tween from inside onComplete returns at the
    // guard above.
    s_->completed = true;
    if (s_->onComplete) s_->onComplete();
  }
  s_->killed = true;
}
bool Tween::IsActive() const { return s_ && !s_->killed && !s_->completed; }
bool Tween::IsPlaying() const { return IsActive() && s_->playing; }

Tween Tween::Float(const Object* target, std::function<float()> get, std::function<void(float)> set, float end,
                   float duration) {
  auto s = Make(target, duration);
  // The start value lives on the heap because capture and apply are separate closures: one writes
  // it, the other reads it, and copies of either still share it.
  auto start = std::make_shared<float>(0.f);
  s->capture = [get, start] { *start = get(); };
  s->apply = [set, start, end](float t) { set(*start + (end - *start) * t); };
  return Launch(s);
}

Tween Tween::FloatFromTo(const Object* target, float from, float end, float duration, std::function<void(float)> set) {
  auto s = Make(target, duration);
  s->apply = [set, from, end](float t) { set(from + (end - from) * t); };
  return Launch(s);
}

Tween Tween::Vector(const Object* target, std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end,
                    float duration) {
  auto s = Make(target, duration);
  auto start = std::make_shared<Vector3>();
  s->capture = [get, start] { *start = get(); };
  s->apply = [set, start, end](float t) { set(*start + (end - *start) * t); };
  return Launch(s);
}

Tween Tween::ColorTo(const Object* target, std::function<Color()> get, std::function<void(Color)> set, Color end,
                     float duration) {
  auto s = Make(target, duration);
  auto start = std::make_shared<Color>();
  s->capture = [get, start] { *start = get(); };
  s->apply = [set, start, end](float t) {
    const Color& a = *start;
    set({a.r + (end.r - a.r) * t, a.g + (end.g - a.g) * t, a.b + (end.b - a.b) * t, a.a + (end.a - a.a) * t});
  };
  return Launch(s);
}

Tween Tween::Scale(Transform* t, Vector3 end, float duration) {
  return Vector(
      t, [t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, end, duration);
}

Tween Tween::Move(Transform* t, Vector3 end, float duration) {
  return Vector(
      t, [t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, end, duration);
}

Tween Tween::LocalMove(Transform* t, Vector3 end, float duration) {
  return Vector(
      t, [t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, end, duration);
}

Tween Tween::RotateBy(Transform* t, Vector3 euler, float duration) {
  auto s = Make(t, duration);
  auto start = std::make_shared<Quaternion>();
  s->capture = [t, start] { *start = t->localRotation(); };
  // The angles are scaled before they become a quaternion, so a turn of 360 degrees passes through
  // 180 at the halfway point. Interpolating between the two end rotations would show no movement,
  // as they are the same orientation.
  s->apply = [t, start, euler](float k) { t->SetLocalRotation(*start * Quaternion::Euler(euler * k)); };
  return Launch(s);
}

Tween Tween::PunchScale(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
  auto s = Make(t, duration);
  // The default ease would crowd the swings towards the beginning; linear progress spaces them
  // evenly.
  s->ease = Ease::Linear;
  auto start = std::make_shared<Vector3>();
  s->capture = [t, start] { *start = t->localScale(); };
  float osc = static_cast<float>(std::max(1, vibrato));
  float damp = 1.f + 2.f * Mathf::Clamp01(elasticity);
  s->apply = [t, start, punch, osc, damp](float k) {
    // A decaying oscillation that starts and ends at the start scale.
    float env = std::pow(1.f - k, damp);
    // The sine is 0 at k = 0 and the envelope is 0 at k = 1. With vibrato 10 and elasticity 1, k =
    // 0.05 gives a sine of 1 and an envelope of 0.95 cubed, so about 0.86 of the punch is added.
    float wave = std::sin(k * Mathf::PI * osc);
    t->SetLocalScale(*start + punch * (env * wave));
  };
  return Launch(s);
}

Tween Tween::Delay(const Object* target, float seconds) { return Launch(Make(target, seconds)); }

int Tween::KillAll(const Object* target, bool complete) {
  if (!target) return 0;
  return Engine::Current().tweens().KillTarget(target->Handle(), complete);
}

int TweenManager::KillTarget(ObjectHandle target, bool complete) {
  int n = 0;
  // Completing a tween runs its onComplete, which may launch new tweens and reallocate active_
  // during the loop. Killed entries stay in the list until the next Advance removes them.
  auto snapshot = active_;
  for (auto& s : snapshot)
    if (s->hasTarget && s->target == target && !s->killed && !s->completed) {
      Tween(s).Kill(complete);
      ++n;
    }
  return n;
}

namespace {
// A tween's callback that throws ends that tween, not the frame.
void RunCallback(detail::TweenState& s, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    s.killed = true;
    Debug::LogError(std::string("A tween's callback failed: ") + e.what());
  } catch (...) {
    s.killed = true;
    Debug::LogError("A tween's callback failed with an exception of an unknown type");
  }
}
}  // namespace

void TweenManager::Advance(float dt, float unscaledDt) {
  if (active_.empty()) return;
  // Callbacks may add tweens or kill others: step over a snapshot.
  auto snapshot = active_;
  for (auto& sp : snapshot) {
    detail::TweenState& s = *sp;
    if (s.killed || s.completed || !s.playing) continue;
    if (!TargetAlive(s)) {
      s.killed = true;
      continue;
    }
    float step = s.realtime ? unscaledDt : dt;
    if (s.delayElapsed < s.delay) {
      s.delayElapsed += step;
      if (s.delayElapsed < s.delay) continue;
      // Time left over from the delay counts towards the tween: with a delay of 0.5 and 0.4
      // already waited, a step of 0.2 leaves 0.1.
      step = s.delayElapsed - s.delay;
    }
    if (!s.started) {
      s.started = true;
      if (s.capture) s.capture();
    }
    s.elapsed += step;
    bool finished = false;
    float k;
    if (s.duration <= 0.f) {
      k = 1.f;
      finished = true;
    } else {
      // One long step can cross several cycles: a duration of 1 with 2.3 elapsed in an endless
      // tween counts two loops and keeps 0.3. The small tolerance lets a sum just short of the
      // duration, through rounding, end the cycle now.
      while (s.elapsed >= s.duration - 1e-5f && !finished) {
        ++s.completedLoops;
        if (s.loops > 0 && s.completedLoops >= s.loops) {
          finished = true;
        } else {
          s.elapsed -= s.duration;
          if (s.onLoopEnd) RunCallback(s, s.onLoopEnd);
          if (s.killed) break;
        }
      }
      if (s.killed) continue;
      // The tolerance above can leave elapsed slightly below zero, hence the clamp.
      float cycle = finished ? 1.f : Mathf::Clamp01(s.elapsed / s.duration);
      // On the finishing step completedLoops already includes the last cycle, so its direction
      // comes from the count minus one: with 2 Yoyo loops that is 1, which is backwards, and k
      // ends at 0.
      bool backwards = s.loopType == LoopType::Yoyo && ((finished ? s.completedLoops - 1 : s.completedLoops) % 2 == 1);
      k = backwards ? 1.f - cycle : cycle;
    }
    if (s.apply) s.apply(Evaluate(s.ease, k));
    if (s.onUpdate) RunCallback(s, s.onUpdate);
    // onUpdate may kill the tween, or throw and so have it killed; either way it does not
    // complete.
    if (finished && !s.killed) {
      s.completed = true;
      if (s.onComplete) RunCallback(s, s.onComplete);
    }
  }
  std::erase_if(active_, [](const std::shared_ptr<detail::TweenState>& s) { return s->killed || s->completed; });
}

}  // namespace ringfall::platform
