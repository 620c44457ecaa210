#pragma once
// Timed steps written as C++20 coroutines, owned by a component:
//
//   Routine Popup::FadeOut() {
//     co_await WaitForSeconds{0.1f};
//     co_await NextFrame{};
//     ...
//   }
//   StartCoroutine(this, FadeOut());
//
// A routine runs at once up to its first co_await, then is resumed by the engine
// (after Update) when its wait is over. It is stopped, and its frame freed, when
// its owner is destroyed or its owner's object is deactivated.
// Write co_await only as its own statement or as `auto v = co_await ...;`.
#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Object.h"

namespace ringfall::platform {

class Component;
class GameObject;
struct AsyncOperation;
class RoutineScheduler;

struct RoutineWait {
  enum Kind { None, Frame, Seconds, Until, Child } kind = None;
  double until = 0;
  int frame = 0;
  std::function<bool()> predicate;
  uint64_t child = 0;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    uint64_t id = 0;
    RoutineScheduler* scheduler = nullptr;
    bool failed = false;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();
  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }
  bool Valid() const { return static_cast<bool>(h_); }

  // Awaiting a routine runs it as a child; the parent goes on when it ends.
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

// Waits.
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return seconds <= 0.f; }
  bool await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
// Waits for a scene load or unload to finish.
struct WaitForOperation {
  std::shared_ptr<AsyncOperation> op;
  bool await_ready() const noexcept;
  bool await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

class RoutineScheduler {
 public:
  ~RoutineScheduler();
  // Runs the routine up to its first wait; returns an id for StopCoroutine (0 if it already ended).
  uint64_t Start(const Component* owner, Routine routine);
  void Stop(uint64_t id);
  void StopOwnedBy(const Component* owner);
  void StopOwnedBy(const GameObject* owner);
  void Advance();
  void Clear();
  size_t Count() const;
  bool IsRunning(uint64_t id) const;

  // Used by the awaitables.
  uint64_t StartChild(uint64_t parent, Routine::Handle child);
  double Now() const;
  int Frame() const;

 private:
  struct Entry {
    uint64_t id;
    Routine::Handle h;
    ObjectHandle ownerComponent, ownerObject;
    bool hasOwner;
    uint64_t parent = 0;
    bool running = false;
    bool stopped = false;
    bool done = false;
  };
  Entry* FindEntry(uint64_t id);
  bool Ready(Entry& e);
  void Resume(Entry& e);
  void Finish(Entry& e);
  std::vector<std::unique_ptr<Entry>> entries_;
  uint64_t nextId_ = 1;
  int depth_ = 0;
};

// On the running engine.
uint64_t StartCoroutine(const Component* owner, Routine routine);
void StopCoroutine(uint64_t id);
void StopAllCoroutines(const Component* owner);

}  // namespace ringfall::platform
