// The object registry: every object of the run in creation order, templates,
// and the scene each object belongs to.
#include "platform/core/Engine.h"

namespace ringfall::platform {

void Engine::Register(GameObject* obj) {
  obj->objectIndex_ = objects_.size();
  objects_.push_back(obj);
  // The transform is made with its object rather than attached: give it its place
  // in the creation order here (else every new object's transform would be sorted
  // to the front of the frame lists), and no frame callbacks, as it has none.
  Component* t = obj->transform();
  t->sequence_ = nextSequence_++;
  t->wantsUpdate_ = t->wantsLateUpdate_ = false;
}

void Engine::Unregister(GameObject* obj) {
  if (obj->objectIndex_ < objects_.size() && objects_[obj->objectIndex_] == obj) {
    objects_[obj->objectIndex_] = nullptr;
    ++holes_;
  }
}

void Engine::CompactObjects() {
  size_t w = 0;
  for (GameObject* o : objects_)
    if (o) {
      o->objectIndex_ = w;
      objects_[w++] = o;
    }
  objects_.resize(w);
  holes_ = 0;
}

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
  auto* obj = new GameObject(std::move(name));
  Register(obj);
  if (parent) obj->transform()->SetParent(parent, false);
  return obj;
}

GameObject* Engine::BuildTemplate(const std::function<GameObject*()>& fn) {
  int saved = creationScene_;
  creationScene_ = kTemplateScene;
  ++lifecycleSuspended_;
  GameObject* root = fn();
  --lifecycleSuspended_;
  creationScene_ = saved;
  return root;
}

void Engine::MoveToScene(GameObject* obj, int scene) {
  if (obj->IsTemplate() || scene == kTemplateScene) return;
  obj->SetSceneRecursive(scene);
}

void Engine::DontDestroyOnLoad(GameObject* obj) {
  if (!obj || obj->IsTemplate()) return;
  GameObject* root = obj->transform()->root()->gameObject();
  root->SetSceneRecursive(kDontDestroyOnLoadScene);
}

GameObject* Engine::Find(std::string_view name) const {
  for (GameObject* o : objects_)
    if (o && !o->IsTemplate() && !o->IsDestroyed() && o->activeInHierarchy() && o->name() == name) return o;
  return nullptr;
}

// ---- free functions ----

GameObject* CreateObject(std::string name, Transform* parent) {
  return Engine::Current().CreateObject(std::move(name), parent);
}
void DontDestroyOnLoad(GameObject* obj) { Engine::Current().DontDestroyOnLoad(obj); }

}  // namespace ringfall::platform
