#pragma once
// Base of everything the engine owns (game objects and components), and the
// weak handles that point at them.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace ringfall::platform {

// An index into the engine's object table plus the generation of that slot.
// A handle whose object is gone never resolves again, even if the slot is reused.
struct ObjectHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 = no object
  constexpr bool operator==(const ObjectHandle&) const = default;
  constexpr bool IsNull() const { return generation == 0; }
};

class Object;

namespace detail {
// The object table of the running engine. Slots are never freed while any
// handle could still name them: a slot's generation grows on reuse.
class ObjectTable {
 public:
  ObjectHandle Add(Object* obj);
  void Remove(ObjectHandle h);
  Object* Get(ObjectHandle h) const {
    if (h.generation == 0 || h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    return s.generation == h.generation ? s.object : nullptr;
  }
  size_t LiveCount() const { return live_; }
  template <class F>
  void ForEach(F&& f) const {
    for (const Slot& s : slots_)
      if (s.object) f(s.object);
  }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

ObjectTable& CurrentTable();
bool HasCurrentTable();
}  // namespace detail

class Object {
 public:
  Object();
  Object(const Object&);  // a copy is a new object with a new handle
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  ObjectHandle Handle() const { return handle_; }
  // Unique for the life of the engine; used for ordering and equality.
  uint64_t InstanceId() const { return (static_cast<uint64_t>(handle_.generation) << 32) | handle_.index; }

 private:
  ObjectHandle handle_;
};

// A weak reference to an engine object: reads as null once the object has been
// destroyed. Holding one costs nothing and keeps nothing alive.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* p) : handle_(p ? p->Handle() : ObjectHandle{}) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& o) : Ref(o.Get()) {}

  T* Get() const {
    if (handle_.IsNull()) return nullptr;
    return static_cast<T*>(detail::CurrentTable().Get(handle_));
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  operator T*() const { return Get(); }
  bool operator==(const Ref& o) const { return handle_ == o.handle_; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  ObjectHandle Handle() const { return handle_; }
  // Re-point this reference without type checks; used when copying object trees.
  void SetHandle(ObjectHandle h) { handle_ = h; }

 private:
  ObjectHandle handle_;
};

}  // namespace ringfall::platform
