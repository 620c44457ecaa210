/*
 * Each Object takes a table slot when constructed and gives it back when destroyed. Both steps
 * look up the current table afresh, so the same table must be current at both times.
 */
#include "platform/core/Object.h"

#include <cassert>

namespace ringfall::platform {

namespace detail {
namespace {
ObjectTable* g_table = nullptr;
ObjectTable& Fallback() {
  // Objects made with no engine running (plain unit tests of records) still get handles.
  static ObjectTable table;
  return table;
}
}  // namespace

void SetCurrentTable(ObjectTable* t) { g_table = t; }
ObjectTable& CurrentTable() { return g_table ? *g_table : Fallback(); }
bool HasCurrentTable() { return g_table != nullptr; }

ObjectHandle ObjectTable::Add(Object* obj) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& s = slots_[index];
  s.object = obj;
  // Zero marks a null handle, so a wrapped counter skips to 1. A new slot gives generation 1; its
  // reuse gives 2, and the old handle stops matching.
  if (++s.generation == 0) s.generation = 1;
  ++live_;
  return {index, s.generation};
}

void ObjectTable::Remove(ObjectHandle h) {
  if (h.index >= slots_.size()) return;
  Slot& s = slots_[h.index];
  // A repeated Remove stops here, or the index would enter free_ twice and go to two objects.
  if (s.generation != h.generation || !s.object) return;
  s.object = nullptr;
  free_.push_back(h.index);
  --live_;
}
}  // namespace detail

Object::Object() : handle_(detail::CurrentTable().Add(this)) {}
Object::Object(const Object&) : handle_(detail::CurrentTable().Add(this)) {}
Object::~Object() { detail::CurrentTable().Remove(handle_); }

}  // namespace ringfall::platform
