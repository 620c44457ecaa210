// Destroy: objects and components queued for destruction, destroyed at the end of the frame.
#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Routine.h"

namespace ringfall::platform {

// -- destruction --

void Engine::Destroy(GameObject* obj, float delay) {
  // Destroy marks and queues, or notes a due time when there is a delay; FlushDestroyed later does
  // the work, components before objects. An object takes its whole subtree with it, in stages:
  // gather, stop, notify, then free.
  if (!obj || obj->IsTemplate()) return;
  if (delay > 0.f) {
    delayedDestroys_.push_back({time_ + delay, obj->Handle()});
    return;
  }
  // The mark makes a second request do nothing, so an object is queued only once.
  if (obj->destroyed_) return;
  obj->destroyed_ = true;
  destroyQueue_.push_back(obj);
}

void Engine::Destroy(Component* c, float delay) {
  if (!c) return;
  // A Transform does not go alone: asking for it destroys its whole object.
  if (dynamic_cast<Transform*>(c)) {
    Destroy(c->gameObject(), delay);
    return;
  }
  if (delay > 0.f) {
    delayedDestroys_.push_back({time_ + delay, c->Handle()});
    return;
  }
  if (c->destroying_) return;
  c->destroying_ = true;
  componentDestroyQueue_.push_back(c);
}

void Engine::DestroyComponentNow(Component* c) {
  GameObject* go = c->gameObject();
  StopRunning(c);
  routines_->StopOwnedBy(c);
  // OnDestroy comes after the component and its routines have stopped, and only if it was ever
  // awake. The erase comes last, as c must not be used after it.
  if (c->awoken_) c->OnDestroy();
  auto& comps = go->components_;
  auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == c; });
  if (it != comps.end()) comps.erase(it);
}

void Engine::DestroyNow(GameObject* obj) {
  // Disable, then destroy, the whole subtree; then free it children first.
  std::vector<GameObject*> tree;
  // Lists parents before their children. A with children B and C gives A, C, B, so the reverse
  // walk below frees B, C, A.
  std::vector<GameObject*> stack{obj};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    tree.push_back(o);
    o->destroyed_ = true;
    for (Transform* ch : o->transform()->Children()) stack.push_back(ch->gameObject());
  }
  // The whole tree is stopped before the first OnDestroy, so no handler meets a part of it that is
  // still running.
  for (GameObject* o : tree)
    for (auto& c : o->components_) StopRunning(c.get());
  for (GameObject* o : tree) {
    routines_->StopOwnedBy(o);
    for (auto& c : o->components_) {
      c->destroying_ = true;
      if (c->awoken_) {
        // Cleared before the call, so OnDestroy cannot come twice.
        c->awoken_ = false;
        c->OnDestroy();
      }
    }
  }
  // Only the top object has a parent that lives on; links inside the tree are cut one by one
  // below.
  obj->transform()->DetachFromParent();
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    GameObject* o = *it;
    o->transform()->children_.clear();
    o->transform()->parent_ = nullptr;
    Unregister(o);
    delete o;
  }
}

void Engine::FlushDestroyed() {
  // Destroying may destroy more (OnDestroy handlers); loop until the queues are empty.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Component*> comps;
    // Swapping leaves an empty queue for handlers to fill, and the outer loop picks that up.
    comps.swap(componentDestroyQueue_);
    for (Component* c : comps) {
      // The owner may already be gone with its object this frame.
      if (table_.Get(c->Handle()) && !c->gameObject()->destroyed_) DestroyComponentNow(c);
    }
    std::vector<GameObject*> objs;
    objs.swap(destroyQueue_);
    // Destroying one object may free another in this batch, such as a queued child, so handles are
    // taken while all are alive.
    std::vector<ObjectHandle> handles;
    handles.reserve(objs.size());
    for (GameObject* o : objs) handles.push_back(o->Handle());
    for (ObjectHandle h : handles)
      if (auto* o = static_cast<GameObject*>(table_.Get(h))) DestroyNow(o);
  }
  // Compacts only when more than 64 slots, and more than half of them all, are holes: of 200
  // slots, 100 holes are left alone and 101 are not.
  if (holes_ > 64 && holes_ * 2 > objects_.size()) CompactObjects();
}

void Destroy(GameObject* obj, float delay) { Engine::Current().Destroy(obj, delay); }
void Destroy(Component* c, float delay) { Engine::Current().Destroy(c, delay); }

}  // namespace ringfall::platform
