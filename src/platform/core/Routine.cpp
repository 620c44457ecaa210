/*
 * Keeps coroutines in a list of entries and resumes each one when the wait recorded in its promise
 * is over. A co_await writes that wait and suspends; Advance later tests it through Ready and
 * carries on through Resume. Awaiting another routine adds a child entry, whose normal end resumes
 * the parent through Finish. Stopping only marks an entry, because the routine being stopped may
 * be the one now executing; Advance sweeps out finished entries and destroys their frames.
 */
#include "platform/core/Routine.h"

#include <exception>

#include "platform/core/Engine.h"
#include "platform/log/Debug.h"

namespace ringfall::platform {

namespace {
constexpr double kTimeTolerance = 1e-5;  // 0.1f is a hair above 0.1
}

// Rethrows to reach the exception's type. Since this returns normally, the coroutine goes on to
// its final suspend point, so a failed routine ends like a finished one and a waiting parent
// continues.
void Routine::promise_type::unhandled_exception() {
  failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    Debug::LogError(std::string("A timed step failed: ") + e.what());
  } catch (...) {
    Debug::LogError("A timed step failed");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

bool Routine::await_suspend(Handle parent) {
  auto& p = parent.promise();
  // Takes the frame away from this Routine, whose destructor would otherwise destroy it while the
  // scheduler still runs it.
  Handle child = Release();
  if (!child || !p.scheduler) {
    // No entry will own the frame, so it is destroyed here; returning false lets the parent
    // continue at once.
    if (child) child.destroy();
    return false;
  }
  uint64_t id = p.scheduler->StartChild(p.id, child);
  if (id == 0) return false;  // the child finished at once
  p.wait = RoutineWait{};
  p.wait.kind = RoutineWait::Child;
  p.wait.child = id;
  return true;
}

bool WaitForSeconds::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = RoutineWait{};
  p.wait.kind = RoutineWait::Seconds;
  p.wait.until = p.scheduler->Now() + seconds;
  return true;
}

bool NextFrame::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = RoutineWait{};
  p.wait.kind = RoutineWait::Frame;
  p.wait.frame = Engine::Current().NextFrameNumber();
  return true;
}

bool WaitForOperation::await_ready() const noexcept { return !op || op->isDone; }

bool WaitForOperation::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = RoutineWait{};
  p.wait.kind = RoutineWait::Until;
  // The predicate holds its own share of the operation, which keeps it alive for as long as it is
  // polled.
  auto o = op;
  p.wait.predicate = [o] { return o->isDone; };
  return true;
}

// ---- scheduler ----

RoutineScheduler::~RoutineScheduler() { Clear(); }

double RoutineScheduler::Now() const { return Engine::Current().time(); }

int RoutineScheduler::Frame() const { return Engine::Current().frameCount(); }

RoutineScheduler::Entry* RoutineScheduler::FindEntry(uint64_t id) {
  for (auto& e : entries_)
    if (e->id == id) return e.get();
  return nullptr;
}

uint64_t RoutineScheduler::Start(const Component* owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return 0;
  auto entry = std::make_unique<Entry>();
  entry->id = nextId_++;
  entry->h = h;
  entry->hasOwner = owner != nullptr;
  if (owner) entry->ownerComponent = owner->Handle();
  h.promise().id = entry->id;
  h.promise().scheduler = this;
  Entry* e = entry.get();
  // Listed before the first resume, so that a child started in that first stretch can find its
  // parent. Entries are held by pointer, so `e` survives growth of the vector.
  entries_.push_back(std::move(entry));
  Resume(*e);
  if (e->done) return 0;
  return e->id;
}

uint64_t RoutineScheduler::StartChild(uint64_t parentId, Routine::Handle child) {
  Entry* parent = FindEntry(parentId);
  auto entry = std::make_unique<Entry>();
  entry->id = nextId_++;
  entry->h = child;
  if (parent) {
    // The child takes over the parent's owner, so the owner checks in Advance and StopOwnedBy
    // cover it too.
    entry->hasOwner = parent->hasOwner;
    entry->ownerComponent = parent->ownerComponent;
    entry->ownerObject = parent->ownerObject;
  }
  entry->parent = parentId;
  child.promise().id = entry->id;
  child.promise().scheduler = this;
  Entry* e = entry.get();
  entries_.push_back(std::move(entry));
  // The parent must not be resumed from the child's end while it is still suspending.
  e->running = true;
  ++depth_;
  child.resume();
  --depth_;
  e->running = false;
  if (child.done() || e->stopped) {
    e->done = true;
    return 0;
  }
  return e->id;
}

bool RoutineScheduler::Ready(Entry& e) {
  auto& w = e.h.promise().wait;
  switch (w.kind) {
    case RoutineWait::None:
      return true;
    case RoutineWait::Frame:
      return Frame() >= w.frame;
    case RoutineWait::Seconds:
      // A 0.1f wait begun at 0 ends near 0.1000000015; without the tolerance a clock at 0.1 would
      // cost another frame.
      return Now() + kTimeTolerance >= w.until;
    case RoutineWait::Until:
      return !w.predicate || w.predicate();
    case RoutineWait::Child: {
      Entry* c = FindEntry(w.child);
      // A child no longer listed has already been swept, so it counts as finished.
      return !c || c->done;
    }
  }
  return true;
}

void RoutineScheduler::Resume(Entry& e) {
  if (e.done || e.stopped) return;
  // Cleared before resuming, because the coroutine's next co_await writes the new wait during the
  // call.
  e.h.promise().wait = RoutineWait{};
  e.running = true;
  ++depth_;
  e.h.resume();
  --depth_;
  e.running = false;
  if (e.h.done() || e.stopped) Finish(e);
}

void RoutineScheduler::Finish(Entry& e) {
  e.done = true;
  // A stopped child does not resume its parent here; the parent finds it done in Ready when
  // Advance next visits it.
  if (e.parent && !e.stopped) {
    Entry* p = FindEntry(e.parent);
    if (p && !p->done && !p->running && p->h.promise().wait.kind == RoutineWait::Child &&
        p->h.promise().wait.child == e.id)
      Resume(*p);
  }
}

void RoutineScheduler::Advance() {
  Engine& engine = Engine::Current();
  // Goes by index because a resumed routine may append entries, which would invalidate iterators.
  // Those new entries are visited in the same pass.
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry* e = entries_[i].get();
    if (e->done || e->running) continue;
    if (e->hasOwner && !engine.HasCurrent()) continue;
    if (e->hasOwner) {
      Object* o = detail::CurrentTable().Get(e->ownerComponent);
      if (!o) {
        e->stopped = true;
        e->done = true;
        continue;
      }
    }
    if (e->stopped) {
      e->done = true;
      continue;
    }
    if (Ready(*e)) Resume(*e);
  }
  // At a greater depth a routine is still on the call stack and its callers hold entry pointers,
  // so freeing waits for an outermost call.
  if (depth_ == 0) {
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) {
      if (!e->done || e->running) return false;
      e->h.destroy();
      return true;
    });
  }
}

void RoutineScheduler::Stop(uint64_t id) {
  Entry* e = FindEntry(id);
  if (!e) return;
  // A routine that stops itself runs on to its next suspension, where Resume sees the flag and
  // finishes it.
  e->stopped = true;
  e->done = true;
  // Children of a stopped routine stop with it.
  for (auto& c : entries_)
    if (c->parent == id && !c->done) Stop(c->id);
}

void RoutineScheduler::StopOwnedBy(const Component* owner) {
  if (!owner) return;
  for (auto& e : entries_)
    if (e->hasOwner && e->ownerComponent == owner->Handle()) {
      e->stopped = true;
      e->done = true;
    }
}

void RoutineScheduler::StopOwnedBy(const GameObject* owner) {
  if (!owner) return;
  for (auto& e : entries_) {
    if (!e->hasOwner || e->done) continue;
    auto* c = static_cast<Component*>(detail::CurrentTable().Get(e->ownerComponent));
    // Entries whose owning component no longer exists are stopped as well, whichever object was
    // asked for.
    if (!c || c->gameObject() == owner) {
      e->stopped = true;
      e->done = true;
    }
  }
}

void RoutineScheduler::Clear() {
  for (auto& e : entries_)
    if (!e->running) e->h.destroy();
  entries_.clear();
}

size_t RoutineScheduler::Count() const {
  size_t n = 0;
  for (auto& e : entries_)
    if (!e->done) ++n;
  return n;
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
  for (auto& e : entries_)
    if (e->id == id) return !e->done;
  return false;
}

uint64_t StartCoroutine(const Component* owner, Routine routine) {
  return Engine::Current().routines().Start(owner, std::move(routine));
}
void StopCoroutine(uint64_t id) { Engine::Current().routines().Stop(id); }
void StopAllCoroutines(const Component* owner) { Engine::Current().routines().StopOwnedBy(owner); }

}  // namespace ringfall::platform
