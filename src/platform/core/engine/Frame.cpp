// The frame: Start, Update and LateUpdate in creation order, and the order of a tick.
#include "platform/core/Engine.h"

#include "platform/core/Routine.h"
#include "platform/log/Debug.h"
#include "platform/tween/Tween.h"

namespace ringfall::platform {

// -- frame --

void Engine::CallStarts() {
  if (pendingStart_.empty()) return;
  std::vector<Entry> pending;
  pending.swap(pendingStart_);
  for (const Entry& e : pending) {
    if (!table_.Get(e.h)) continue;
    Component* c = e.c;
    c->inPendingStart_ = false;
    if (c->started_ || !c->running_) continue;
    c->started_ = true;
    Guarded("Start", c, [c] { c->Start(); });
  }
}

void Engine::CallUpdates(bool late) {
  std::vector<Entry>& list = late ? lateList_ : updateList_;
  if (list.empty()) return;
  // Iterate over a copy: updates may enable, disable, create or destroy components.
  // The copy's room is kept from frame to frame.
  std::vector<Entry> snapshot;
  snapshot.swap(updateScratch_);
  snapshot.assign(list.begin(), list.end());
  bool stale = false;
  for (const Entry& e : snapshot) {
    if (!table_.Get(e.h)) {
      stale = true;
      continue;
    }
    Component* c = e.c;
    if (!c->running_) {
      stale = true;
      continue;
    }
    if (!c->started_) continue;
    if (late) {
      if (!c->wantsLateUpdate_) continue;
      Guarded("LateUpdate", c, [c] { c->LateUpdate(); });
      if (!c->wantsLateUpdate_) stale = true;
    } else {
      if (!c->wantsUpdate_) continue;
      Guarded("Update", c, [c] { c->Update(); });
      if (!c->wantsUpdate_) stale = true;
    }
  }
  if (stale) {
    // Drop dead, stopped and no-op entries; a stopped component is put back when it runs again.
    std::erase_if(list, [&](const Entry& e) {
      if (!table_.Get(e.h)) return true;
      Component* c = e.c;
      bool wants = late ? c->wantsLateUpdate_ : c->wantsUpdate_;
      if (c->running_ && wants) return false;
      (late ? c->inLate_ : c->inUpdate_) = false;
      return true;
    });
  }
  snapshot.clear();
  updateScratch_.swap(snapshot);
}

void Engine::Tick() {
  inTick_ = true;
  // 1. input and time
  double dt = backend_->FrameDelta(targetFrameRate_ > 0 ? 1.0 / targetFrameRate_ : 0.0);
  unscaledDeltaTime_ = static_cast<float>(dt);
  deltaTime_ = static_cast<float>(dt * timeScale_);
  smoothDeltaTime_ = frameCount_ == 0 ? deltaTime_ : smoothDeltaTime_ + (deltaTime_ - smoothDeltaTime_) * 0.2f;
  if (!backend_->SmoothsFrameTime()) smoothDeltaTime_ = deltaTime_;
  time_ += deltaTime_;
  unscaledTime_ += dt;
  realtime_ += dt;
  backend_->PollInput(input_);
  input_.BeginFrame();
  // 2. scene loads requested on an earlier frame
  ProcessSceneLoads();
  // 3.-4. start, update
  CallStarts();
  CallUpdates(false);
  // 5. tweens, routines, delayed calls
  tweens_->Advance(deltaTime_, unscaledDeltaTime_);
  routines_->Advance();
  RunDelayedCalls();
  // 6. late update
  CallUpdates(true);
  // 7. physics
  StepPhysics();
  // 8. end of frame
  {
    auto hooks = endOfFrameHooks_;
    for (auto& [id, fn] : hooks) Guarded("the end of the frame", nullptr, fn);
  }
  FlushDestroyed();
  if (!pendingUnloads_.empty()) {
    auto unloads = std::move(pendingUnloads_);
    pendingUnloads_.clear();
    for (auto& u : unloads) {
      UnloadSceneNow(u.handle);
      u.op->isDone = true;
      auto done = std::move(u.op->completed);
      for (auto& fn : done) Guarded("a scene unload's completion", nullptr, fn);
    }
  }
  ++frameCount_;
  inTick_ = false;
  // 9. draw
  backend_->Present(*this);
  if (backend_->QuitRequested()) RequestQuit();
}

void Engine::ReportCallbackError(const char* what, const Object* owner, const char* error) {
  std::string where;
  if (auto* c = dynamic_cast<const Component*>(owner); c && c->gameObject())
    where = std::string(" of ") + c->TypeName() + " on '" + c->gameObject()->name() + "'";
  else if (auto* o = dynamic_cast<const GameObject*>(owner))
    where = " on '" + o->name() + "'";
  Debug::LogError(std::string("Error in ") + what + where + ": " + error);
}

}  // namespace ringfall::platform
