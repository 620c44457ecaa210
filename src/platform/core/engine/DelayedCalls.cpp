// Delayed calls (Invoke) and delayed destruction, run once their time has come.
#include "platform/core/Engine.h"

namespace ringfall::platform {

// -- delayed calls and hooks --

void Engine::Invoke(const Object* owner, float delay, std::function<void()> fn, bool realtime) {
  // Calls and destructions wait in two lists, each entry with an absolute due time.
  // RunDelayedCalls takes the due entries out before acting on them, calls first, so whatever a
  // call adds waits for the next run.
  delayedCalls_.push_back({(realtime ? unscaledTime_ : time_) + delay, realtime, owner != nullptr,
                           owner ? owner->Handle() : ObjectHandle{}, std::move(fn)});
}

void Engine::RunDelayedCalls() {
  if (!delayedCalls_.empty()) {
    std::vector<DelayedCall> due;
    for (auto it = delayedCalls_.begin(); it != delayedCalls_.end();) {
      // Each entry is measured on the clock it was queued with. Due calls keep their queue order:
      // delays of 2 and then 1, both past, run in that order.
      double now = it->realtime ? unscaledTime_ : time_;
      if (it->when <= now + 1e-6) {
        due.push_back(std::move(*it));
        it = delayedCalls_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& d : due) {
      // Looked up at its turn, because an earlier call in this batch may have destroyed the owner.
      // Calls without an owner always run.
      if (d.hasOwner && !table_.Get(d.owner)) continue;
      Guarded("a delayed call", d.hasOwner ? table_.Get(d.owner) : nullptr, d.fn);
    }
  }
  if (!delayedDestroys_.empty()) {
    std::vector<ObjectHandle> due;
    std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) {
      if (d.when > time_ + 1e-6) return false;
      due.push_back(d.h);
      return true;
    });
    for (ObjectHandle h : due) {
      // If the object has gone in the meantime this is null, both casts fail and nothing happens.
      Object* o = table_.Get(h);
      if (auto* go = dynamic_cast<GameObject*>(o))
        Destroy(go);
      else if (auto* c = dynamic_cast<Component*>(o))
        Destroy(c);
    }
  }
}

}  // namespace ringfall::platform
