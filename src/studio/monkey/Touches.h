#pragma once
// The soak's input: a plan of steps, one a frame, drawn at random when the last
// one is done: taps (mostly on buttons, covered or not), holds, drags, back keys,
// app pauses and quick double taps. Every finger that goes down is checked
// first against the screen that must take it (Invariants::TouchReachesTheTop).
#include <deque>
#include <functional>
#include <optional>

#include "studio/monkey/Soak.h"

namespace ringfall::studio::detail {

class Invariants;

class Touches {
 public:
  Touches(Soak& soak, Invariants& invariants) : soak_(soak), invariants_(invariants) {}

  // Nothing planned (the next step is for the caller to choose).
  bool Idle() const { return plan_.empty(); }
  // Plans one of the random moves, after a wait of up to half a second.
  void PlanSomething();
  // Plays the next step of the plan; false when it broke the run.
  bool Act();
  // Forgets the plan (the finger, the pause are left as they are).
  void Clear() { plan_.clear(); }
  // Forgets the plan, the finger and the pause: a new launch starts afresh.
  void Reset();

  // Steps to plan.
  void Wait(int frames);
  void Down(platform::Vector2 p);
  void Move(platform::Vector2 p);
  void Up();
  void Key();  // the back key, pressed and released
  void Tap(platform::Vector2 p);
  // A tap at the point `where` answers when the tap's turn comes.
  void Tap(std::function<platform::Vector2()> where);
  void Pause();
  void Resume();

  bool FingerDown() const { return down_; }
  bool Paused() const { return paused_; }

 private:
  using Step = std::function<bool()>;  // false: stop (the run broke)
  void Then(Step s) { plan_.push_back(std::move(s)); }
  // A finger down at `p` now, once the touch is checked; false when it broke the run.
  bool PutDown(platform::Vector2 p);
  platform::Vector2 AnyPoint();
  // A button somewhere on screen, covered or not (what lies under a cover must not take it).
  std::optional<platform::Vector2> AnyButton();

  Soak& soak_;
  Invariants& invariants_;
  std::deque<Step> plan_;
  bool down_ = false, paused_ = false;
  platform::Vector2 at_;
};

}  // namespace ringfall::studio::detail
