// Activation: Awake, OnEnable and OnDisable as objects and components are
// switched on and off.
#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Routine.h"

namespace ringfall::platform {

// -- lifecycle --

void Engine::InsertSorted(std::vector<Entry>& list, Component* c) {
  // The list must already be sorted by sequence: with 3, 7 and 9 in it, 5 goes in before 7.
  auto it = std::lower_bound(list.begin(), list.end(), c->sequence_,
                             [](const Entry& e, uint64_t seq) { return e.seq < seq; });
  list.insert(it, Entry{c, c->Handle(), c->sequence_});
}

void Engine::OnComponentAttached(Component* c) {
  // Numbered even when the lines below return early, so a component that wakes later still keeps
  // its place in creation order.
  c->sequence_ = nextSequence_++;
  GameObject* go = c->gameObject();
  if (lifecycleSuspended_ || go->IsTemplate() || !go->activeInHierarchy()) return;
  if (!c->awoken_) {
    // Set before the call, so that an activation started from within Awake does not run it again.
    c->awoken_ = true;
    c->Awake();
  }
  // Checked afresh because Awake may have disabled the component or switched off or destroyed its
  // object.
  if (c->EnabledFlag() && go->activeInHierarchy() && !go->IsDestroyed()) StartRunning(c);
}

void Engine::StartRunning(Component* c) {
  if (c->running_) return;
  // Set before OnEnable, which makes a nested StartRunning return at once.
  c->running_ = true;
  // Lists are kept in creation order; most new entries go at the back.
  auto push = [&](std::vector<Entry>& l) {
    if (l.empty() || l.back().seq < c->sequence_)
      l.push_back({c, c->Handle(), c->sequence_});
    else
      InsertSorted(l, c);
  };
  // StopRunning leaves the list entry and this flag in place until CallUpdates drops them. A
  // component stopped and restarted before then reuses its entry instead of being updated twice a
  // frame.
  if (c->wantsUpdate_ && !c->inUpdate_) {
    c->inUpdate_ = true;
    push(updateList_);
  }
  if (c->wantsLateUpdate_ && !c->inLate_) {
    c->inLate_ = true;
    push(lateList_);
  }
  if (!c->started_ && !c->inPendingStart_) {
    c->inPendingStart_ = true;
    pendingStart_.push_back({c, c->Handle(), c->sequence_});
  }
  c->OnEnable();
}

void Engine::StopRunning(Component* c) {
  if (!c->running_) return;
  c->running_ = false;
  c->OnDisable();
}

void Engine::ActivateTree(GameObject* obj) {
  if (!obj->activeInHierarchy() || obj->IsDestroyed()) return;
  // Index loops: a callback may add components or children (they are visited too).
  // Slot 0 is the transform, which has no lifecycle.
  for (size_t i = 1; i < obj->components_.size(); ++i) {
    // A callback that switches the object off ends the walk here, and the children are not
    // visited.
    if (!obj->activeInHierarchy()) return;
    Component* c = obj->components_[i].get();
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (c->EnabledFlag() && obj->activeInHierarchy() && !c->destroying_) StartRunning(c);
  }
  const auto& kids = obj->transform()->Children();
  for (size_t i = 0; i < kids.size(); ++i) ActivateTree(kids[i]->gameObject());
}

void Engine::DeactivateTree(GameObject* obj) {
  for (size_t i = 1; i < obj->components_.size(); ++i) StopRunning(obj->components_[i].get());
  routines_->StopOwnedBy(obj);
  // A copy, because OnDisable in a child may change the list of children during the walk.
  std::vector<Transform*> kids = obj->transform()->Children();
  for (Transform* ch : kids) DeactivateTree(ch->gameObject());
}

void Engine::OnActiveChanged(GameObject* root) {
  if (lifecycleSuspended_ || root->IsTemplate()) return;
  // An object switched on under an inactive parent takes the second branch, where StopRunning
  // returns at once for components that are not running.
  if (root->activeInHierarchy())
    ActivateTree(root);
  else
    DeactivateTree(root);
}

void Engine::OnEnabledChanged(Behaviour* b) {
  GameObject* go = b->gameObject();
  // A component that has not had Awake is left to ActivateTree, which reads its enabled flag after
  // waking it.
  if (lifecycleSuspended_ || go->IsTemplate() || !go->activeInHierarchy() || !b->awoken_) return;
  if (b->enabled())
    StartRunning(b);
  else
    StopRunning(b);
}

}  // namespace ringfall::platform
