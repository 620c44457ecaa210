// Instantiate: copies of an object tree, the references inside it remapped to the copy.
#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/log/Debug.h"

namespace ringfall::platform {

// -- instantiate --

namespace {
// Copies parents before children and records each original's id with its copy. References are left
// alone here, since one may point to a part of the tree not copied yet.
GameObject* CloneTree(Engine& engine, const GameObject* src, Transform* parent,
                      Remapper::Map& map, std::vector<Component*>& clones) {
  GameObject* dst = engine.CreateObject(src->name());
  dst->SetLayer(src->layer());
  dst->SetTag(src->tag());
  if (!src->activeSelf()) dst->SetActive(false);
  map.emplace_back(src->InstanceId(), dst);
  const auto& comps = src->Components();
  Transform* st = src->transform();
  Transform* dt = dst->transform();
  dt->SetLocalPosition(st->localPosition());
  dt->SetLocalRotation(st->localRotation());
  dt->SetLocalScale(st->localScale());
  map.emplace_back(st->InstanceId(), dt);
  if (parent) dt->SetParent(parent, false);
  // Slot 0 is the transform, which dst already has; its values were copied above.
  for (size_t i = 1; i < comps.size(); ++i) {
    std::unique_ptr<Component> copy = comps[i]->CloneComponent();
    // The plain pointer is taken before the move below empties the owning one.
    Component* raw = copy.get();
    map.emplace_back(comps[i]->InstanceId(), raw);
    clones.push_back(raw);
    dst->AddComponentRaw(std::move(copy));
  }
  for (Transform* ch : st->Children()) CloneTree(engine, ch->gameObject(), dt, map, clones);
  return dst;
}
}  // namespace

GameObject* Engine::Instantiate(const GameObject* original, Transform* parent) {
  if (!original) {
    Debug::LogError("Instantiate: the object to copy is null");
    return nullptr;
  }
  // Counts the map entries ahead with an explicit stack. An object with a transform and two
  // components needs 3 + 1 = 4: one for each component and one for itself. For clones this is an
  // upper bound.
  size_t nodes = 0;
  std::vector<const Transform*> stack{original->transform()};
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    nodes += t->gameObject()->Components().size() + 1;
    for (const Transform* ch : t->Children()) stack.push_back(ch);
  }
  Remapper::Map map;
  map.reserve(nodes);
  std::vector<Component*> clones;
  clones.reserve(nodes);
  int savedScene = creationScene_;
  // Copies go to the parent's scene, else where new objects go now (the template
  // space while a template is being built).
  creationScene_ = parent ? parent->gameObject()->scene() : creationScene_;
  // While this count is above zero, attaching a component gives it its sequence number but runs no
  // Awake, so no callback sees references that still point into the original.
  ++lifecycleSuspended_;
  GameObject* root = CloneTree(*this, original, parent, map, clones);
  // Every original is in the map once (ids are unique): sorted, it is searched by halves.
  std::sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Remapper remap(&map);
  // Runs after the whole tree is copied and the map sorted, so references between siblings or up
  // to a parent can be found too.
  for (Component* c : clones) c->RemapReferences(remap);
  --lifecycleSuspended_;
  creationScene_ = savedScene;
  // Inside BuildTemplate or another suspended section the count is still above zero, and the copy
  // stays asleep.
  if (!lifecycleSuspended_ && !root->IsTemplate()) ActivateTree(root);
  return root;
}

GameObject* Engine::Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
  GameObject* obj = Instantiate(original, parent);
  if (obj) {
    // An active copy may already have run Awake and OnEnable by now, with the pose taken from the
    // original.
    obj->transform()->SetPosition(position);
    obj->transform()->SetRotation(rotation);
  }
  return obj;
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
  return Engine::Current().Instantiate(original, parent);
}
GameObject* Instantiate(const GameObject* o, Vector3 p, Quaternion r, Transform* parent) {
  return Engine::Current().Instantiate(o, p, r, parent);
}

}  // namespace ringfall::platform
