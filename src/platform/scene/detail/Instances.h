#pragma once
// A list of every live instance of a component type, kept by the instances
// themselves (added on construction and copy, removed on destruction), so the
// drawing code and the UI can visit canvases, graphics and renderers without
// searching every object of the scene each frame.
#include <cstddef>
#include <vector>

#include "platform/core/Object.h"

namespace ringfall::platform::detail {

// Derive T from Instances<T>. The list holds the base pointers: the cast to T
// happens only when a caller reads it, once T is fully built.
template <class T>
class Instances {
 public:
  // Calls f(T*) for every live instance in this process (templates, inactive
  // objects and objects of an outer engine included; see InCurrentEngine).
  // `f` must not create or destroy instances of T.
  template <class F>
  static void ForEach(F&& f) {
    for (Instances* i : list()) f(static_cast<T*>(i));
  }
  // A copy of the list, for callers that may create or destroy instances.
  static std::vector<T*> Snapshot() {
    std::vector<T*> out;
    out.reserve(list().size());
    for (Instances* i : list()) out.push_back(static_cast<T*>(i));
    return out;
  }
  static size_t Count() { return list().size(); }

  // True when `t` belongs to the engine that runs now.
  static bool InCurrentEngine(const T* t) { return CurrentTable().Get(t->Handle()) == t; }

 protected:
  Instances() { Add(); }
  Instances(const Instances&) { Add(); }
  Instances& operator=(const Instances&) { return *this; }
  ~Instances() {
    auto& l = list();
    // Swap-remove: the order of the list carries no meaning.
    l[index_] = l.back();
    l[index_]->index_ = index_;
    l.pop_back();
  }

 private:
  void Add() {
    auto& l = list();
    index_ = l.size();
    l.push_back(this);
  }
  static std::vector<Instances*>& list() {
    static std::vector<Instances*> instances;
    return instances;
  }
  size_t index_ = 0;
};

}  // namespace ringfall::platform::detail
