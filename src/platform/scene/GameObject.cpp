/*
 * Keeps the object tree consistent: who is whose child, what counts as active, and where each
 * transform stands in the world. Activity is pushed down the tree as soon as it changes, and the
 * current engine, if there is one, is told afterwards. World poses work the other way: a change
 * only marks the subtree stale, and the next read pulls fresh values down from the ancestors.
 */
#include "platform/scene/GameObject.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace ringfall::platform {

// The owner, creation order and lifecycle flags keep their defaults, so a copy belongs to no
// object until it is attached. The two update flags are carried over, so a copy need not find out
// again that its class lacks an override.
Component::Component(const Component& o)
    : Object(o), wantsUpdate_(o.wantsUpdate_), wantsLateUpdate_(o.wantsLateUpdate_) {}

Component::~Component() = default;

namespace detail {
// Numbers start at 1 because fetch_add returns the old value. Types numbered 256 or higher have no
// slot in the table, and As falls back to dynamic_cast for them.
int NextComponentTypeSlot() {
  static std::atomic<int> next{0};
  return next.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace detail

namespace {
// True when the class table of `c` is the table of its own class: the first
// component of a class claims the table, and a class that inherits its base's
// table (no RF_COMPONENT of its own) is found out by its different typeid.
bool OwnsClassTable(const Component& c) {
  const std::type_info& type = typeid(c);
  std::atomic<const std::type_info*>& owner = c.ComponentClassOf().type;
  const std::type_info* expected = nullptr;
  // Succeeds only while the table is unclaimed. On failure the exchange loads the present owner
  // into expected, which the next line compares by type, not by address.
  if (owner.compare_exchange_strong(expected, &type)) return true;
  return *expected == type;
}
}  // namespace

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

Object* Remapper::Find(ObjectHandle h) const {
  if (h.IsNull() || !map_) return nullptr;
  // The generation fills the upper 32 bits: generation 2 with index 5 gives 0x200000005. The map
  // must be sorted by this same id for the binary search to work.
  const uint64_t id = (static_cast<uint64_t>(h.generation) << 32) | h.index;
  auto it = std::lower_bound(map_->begin(), map_->end(), id, [](const auto& e, uint64_t k) { return e.first < k; });
  return it == map_->end() || it->first != id ? nullptr : it->second;
}

void Behaviour::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (gameObject() && Engine::HasCurrent()) Engine::Current().OnEnabledChanged(this);
}

GameObject::GameObject(std::string name) : name_(std::move(name)) {
  if (Engine::HasCurrent()) scene_ = Engine::Current().CreationScene();
  // The transform is components_[0], which the destructor relies on to remove it last. It does not
  // pass through Attach, so its owner and classChecked_ are set by hand.
  transform_ = static_cast<Transform*>(components_.emplace_back(std::make_unique<Transform>()).get());
  transform_->gameObject_ = this;
  transform_->classChecked_ = true;
}

GameObject::~GameObject() {
  // Components go before the transform they may still read.
  while (components_.size() > 1) components_.pop_back();
  components_.clear();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  // Must be settled before the engine hears of the component, since As uses the class table only
  // when this is true.
  raw->classChecked_ = OwnsClassTable(*raw);
  components_.push_back(std::move(c));
  if (Engine::HasCurrent()) Engine::Current().OnComponentAttached(raw);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  bool parentActive = !transform_->parent() || transform_->parent()->gameObject()->activeInHierarchy();
  bool now = parentActive && activeSelf_;
  // Under an inactive parent only the object's own flag changes: nothing below it is refreshed and
  // the engine is not told.
  if (now == activeInHierarchy_) return;
  RefreshActiveInHierarchy(parentActive);
  if (Engine::HasCurrent() && !IsTemplate()) Engine::Current().OnActiveChanged(this);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_;
  // A child whose own flag is off stays inactive even when its parent turns active.
  for (Transform* ch : transform_->Children()) ch->gameObject()->RefreshActiveInHierarchy(activeInHierarchy_);
}

void GameObject::SetSceneRecursive(int scene) {
  scene_ = scene;
  for (Transform* ch : transform_->Children()) ch->gameObject()->SetSceneRecursive(scene);
}

// ---- Transform ----

Transform::Transform(const Transform& o)
    : Component(o), localPosition_(o.localPosition_), localRotation_(o.localRotation_), localScale_(o.localScale_) {}

Transform* Transform::GetChild(int index) const {
  return index >= 0 && index < childCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    // Roots are ordered by their place among the scene's roots.
    if (!Engine::HasCurrent()) return 0;
    auto roots = Engine::Current().SceneRoots(gameObject()->scene());
    auto it = std::find(roots.begin(), roots.end(), gameObject());
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  // The index counts places without this transform, which was just taken out: moving A to 1 in A,
  // B, C gives B, A, C, and 99 is clamped to 2, the end.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// Takes the first child of a matching name at each level and never backtracks: if two children are
// called "a" and only the second has a "b", "a/b" gives null. An empty path also gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* ch : cur->children_)
      if (ch->gameObject()->name() == part) {
        next = ch;
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

// A transform counts as a child of itself, which lets SetParent refuse both itself and its
// descendants as a parent.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
  MarkStale(true);
}

void Transform::MarkStale(bool turned) {
  worldStale_ = true;
  if (turned) rotationStale_ = true;
  // Children go through Moved, which stops at those already marked. Without a turn their cached
  // rotations stay valid.
  for (Transform* ch : children_) ch->Moved(turned);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  Vector3 wp, ws;
  Quaternion wr;
  // The world pose has to be read while the old parent is still linked.
  if (worldPositionStays) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  DetachFromParent();
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  if (worldPositionStays) {
    if (parent) {
      Quaternion pr = parent->rotation();
      localRotation_ = Quaternion::Inverse(pr) * wr;
      localPosition_ = parent->InverseTransformPoint(wp);
      Vector3 ps = parent->lossyScale();
      // Undoes the parent's scale axis by axis: world 3 under parent 2 gives local 1.5. A zero
      // parent axis gives 0 instead of a division by zero.
      localScale_ = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  // Needed even after DetachFromParent: a former root was not marked there, and rotation() above
  // may just have refreshed its cache.
  MarkStale(true);
  GameObject* go = gameObject();
  if (parent && parent->gameObject()->scene() != go->scene() && Engine::HasCurrent())
    Engine::Current().MoveToScene(go, parent->gameObject()->scene());
  bool parentActive = !parent || parent->gameObject()->activeInHierarchy();
  // Read before the refresh, so the engine is told only when the move really switched the object
  // on or off.
  bool was = go->activeInHierarchy();
  go->RefreshActiveInHierarchy(parentActive);
  if (was != go->activeInHierarchy() && Engine::HasCurrent() && !go->IsTemplate())
    Engine::Current().OnActiveChanged(go);
}

Vector3 Transform::position() const {
  // Uses the parent's matrix and the local position, so this transform's own matrix need not be
  // rebuilt.
  return parent_ ? parent_->World().MultiplyPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

Quaternion Transform::rotation() const {
  if (rotationStale_) {
    worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
    rotationStale_ = false;
    eulerStale_ = true;
  }
  return worldRotation_;
}

Vector3 Transform::eulerAngles() const {
  // This call comes first because it may mark the Euler angles stale.
  const Quaternion q = rotation();
  if (eulerStale_) {
    worldEuler_ = q.EulerAngles();
    eulerStale_ = false;
  }
  return worldEuler_;
}

void Transform::SetRotation(Quaternion q) {
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

const Matrix4x4& Transform::World() const {
  if (worldStale_) {
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    // Climbs only as far as the nearest ancestor whose matrix is still fresh. The parent stands on
    // the left, so the local transform applies first.
    world_ = parent_ ? parent_->World() * local : local;
    worldStale_ = false;
  }
  return world_;
}

}  // namespace ringfall::platform
