#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Object.h"

namespace ringfall::platform {

class GameObject;
class Transform;
class Engine;

// Maps objects of a template tree to their copies while a tree is instantiated,
// so that references inside the tree point into the copy.
class Remapper {
 public:
  // Originals' instance ids and their copies, sorted by id.
  using Map = std::vector<std::pair<uint64_t, Object*>>;
  explicit Remapper(const Map* map) : map_(map) {}
  template <class T>
  void operator()(Ref<T>& r) const {
    if (Object* o = Find(r.Handle())) r.SetHandle(o->Handle());
  }
  template <class Container>
  void All(Container& refs) const {
    for (auto& r : refs) (*this)(r);
  }
  Object* Find(ObjectHandle h) const;

 private:
  const Map* map_;
};

class Component;

namespace detail {
// Finding a component by type is the engine's most frequent question (every
// GetComponent), so each concrete component class keeps the answers for the
// types it has been asked about: whether it is one, and where that part of it
// sits. The first question of each pair is answered by dynamic_cast, the rest
// by one table read.
class ComponentClass {
 public:
  static constexpr int kSlots = 256;
  // The typeid of the class this table belongs to, once a component of it is attached.
  std::atomic<const std::type_info*> type{nullptr};
  // 0: not asked yet; 1: not a T; else the T's offset in the component + 2.
  std::atomic<int32_t> answer[kSlots] = {};
};
// A small number for every type a component is looked up by (from 1; 0: none yet).
int NextComponentTypeSlot();
template <class T>
int ComponentTypeSlot() {
  static const int slot = NextComponentTypeSlot();
  return slot;
}
}  // namespace detail

// Declares the copy hook that Instantiate uses; put it in every concrete component.
#define RF_COMPONENT(Type)                                                                    \
 public:                                                                                      \
  std::unique_ptr<::ringfall::platform::Component> CloneComponent() const override {          \
    return std::make_unique<Type>(*this);                                                     \
  }                                                                                           \
  const char* TypeName() const override { return #Type; }                                     \
  ::ringfall::platform::detail::ComponentClass& ComponentClassOf() const override {           \
    static ::ringfall::platform::detail::ComponentClass table;                                \
    return table;                                                                             \
  }                                                                                           \
                                                                                              \
 private:

// A part of a game object. The engine calls the lifecycle hooks:
//   Awake      once, when the object is first active in the hierarchy (or on creation);
//   OnEnable   each time the component becomes enabled and active;
//   Start      once, at the start of the first frame in which it is enabled and active;
//   Update / LateUpdate  every frame while enabled and active (only if overridden);
//   OnDisable  when it stops being enabled and active (also before destruction);
//   OnDestroy  when it is destroyed (only if Awake ran);
//   OnApplicationPause(bool), OnApplicationQuit.
class Component : public Object {
 public:
  Component() = default;
  Component(const Component& o);
  Component& operator=(const Component&) = delete;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;

  virtual std::unique_ptr<Component> CloneComponent() const = 0;
  virtual const char* TypeName() const = 0;
  // The answers of this component's class to "is it a T" (see ComponentClass).
  virtual detail::ComponentClass& ComponentClassOf() const = 0;

  // This component as a T, or null: dynamic_cast's answer, from the class's table.
  template <class T>
  T* As() {
    if (classChecked_) {
      const int slot = detail::ComponentTypeSlot<T>();
      if (slot < detail::ComponentClass::kSlots) {
        std::atomic<int32_t>& a = ComponentClassOf().answer[slot];
        const int32_t v = a.load(std::memory_order_relaxed);
        if (v == 1) return nullptr;
        if (v > 1) return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + (v - 2));
        T* t = dynamic_cast<T*>(this);
        const auto offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(this) : 0;
        if (!t || (offset >= 0 && offset < (1 << 20)))
          a.store(t ? static_cast<int32_t>(offset) + 2 : 1, std::memory_order_relaxed);
        return t;
      }
    }
    return dynamic_cast<T*>(this);
  }
  // Re-point references into the copied tree; called on the copy after cloning.
  virtual void RemapReferences(const Remapper&) {}

  // Behaviours can be switched off; plain components are always enabled.
  virtual bool IsBehaviour() const { return false; }
  // Place in the order components were made (a transform: its object's).
  uint64_t CreationOrder() const { return sequence_; }
  bool IsActiveAndEnabled() const { return running_; }

  // Lifecycle hooks; the base versions do nothing.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() { wantsUpdate_ = false; }
  virtual void LateUpdate() { wantsLateUpdate_ = false; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 protected:
  // For behaviours: the enabled flag is consulted through this.
  virtual bool EnabledFlag() const { return true; }

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  uint64_t sequence_ = 0;  // creation order
  bool awoken_ = false;
  bool started_ = false;
  bool running_ = false;  // OnEnable delivered and not yet OnDisable
  bool wantsUpdate_ = true;
  bool wantsLateUpdate_ = true;
  bool inUpdate_ = false;
  bool inLate_ = false;
  bool inPendingStart_ = false;
  bool destroying_ = false;
  // The class's table may answer for this component: it is the table of its own
  // class (a class that left out RF_COMPONENT would share its base's).
  bool classChecked_ = false;
};

// A component that can be enabled and disabled.
class Behaviour : public Component {
 public:
  bool IsBehaviour() const override { return true; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);

 protected:
  bool EnabledFlag() const override { return enabled_; }

 private:
  bool enabled_ = true;
};

// Most game components are behaviours.
using MonoBehaviour = Behaviour;

}  // namespace ringfall::platform
