#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/math/Math.h"
#include "platform/math/Rect.h"

namespace ringfall::platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;  // screen pixels, origin bottom-left
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode { Space, Escape };

// The screen's edges that hardware or the system covers (a notch, rounded
// corners, a gesture bar), in screen pixels from each edge.
struct SafeInsets {
  float top = 0, right = 0, bottom = 0, left = 0;
  bool operator==(const SafeInsets&) const = default;
};

// One raw input event as it is fed to the input state (replays keep these).
struct InputEvent {
  enum class Kind : uint8_t { FingerDown, FingerMove, FingerUp, KeyDown, KeyUp, ScreenSize };
  Kind kind = Kind::FingerDown;
  int finger = 0;
  Vector2 position;  // fingers
  KeyCode key = KeyCode::Space;
  int width = 0, height = 0;  // ScreenSize
};

// Raw events from a backend (or a test script) are folded into per-frame touch
// phases: a finger that went down this frame is Began, one that moved is Moved,
// one held still is Stationary, one that went up is Ended (and gone next frame).
class InputState {
 public:
  void FingerDown(int fingerId, Vector2 pos);
  void FingerMove(int fingerId, Vector2 pos);
  void FingerUp(int fingerId, Vector2 pos);
  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);
  void SetScreenSize(int w, int h);
  // The screen's covered edges (zero on a desktop); safeArea() keeps at least a
  // pixel of the screen whatever they are.
  void SetSafeInsets(SafeInsets insets) { safeInsets_ = insets; }
  // Feeds one event, as the calls above do.
  void Apply(const InputEvent& e);
  // Called with every event fed (the screen size only when it changes), before it
  // takes effect. One observer at a time; null removes it.
  void SetObserver(std::function<void(const InputEvent&)> fn) { observer_ = std::move(fn); }

  // Called once at the start of every frame, after the backend fed its events.
  void BeginFrame();

  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int i) const { return touches_[static_cast<size_t>(i)]; }
  const std::vector<Touch>& Touches() const { return touches_; }
  // A taken key reads as untouched here, for everyone but its taker.
  bool GetKey(KeyCode k) const { return !KeyTaken(k) && held_[Index(k)]; }
  bool GetKeyDown(KeyCode k) const { return !KeyTaken(k) && down_[Index(k)]; }
  bool GetKeyUp(KeyCode k) const { return !KeyTaken(k) && up_[Index(k)]; }

  // A layer over the whole game (a full-screen ad) takes a key while it is up,
  // so nothing below it sees the key. Takes are counted; each TakeKey needs its
  // ReleaseKey. The taker reads the key with TakenKeyDown.
  void TakeKey(KeyCode k) { ++taken_[Index(k)]; }
  void ReleaseKey(KeyCode k) {
    if (taken_[Index(k)] > 0) --taken_[Index(k)];
  }
  bool KeyTaken(KeyCode k) const { return taken_[Index(k)] > 0; }
  bool TakenKeyDown(KeyCode k) const { return down_[Index(k)]; }
  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }
  SafeInsets safeInsets() const { return safeInsets_; }
  // The part of the screen clear of the insets, in pixels, origin bottom-left.
  Rect safeArea() const;

 private:
  static int Index(KeyCode k) { return static_cast<int>(k); }
  struct Finger {
    int id;
    Vector2 pos;
    Vector2 lastPos;
    bool beganPending = true;
    bool endPending = false;
    bool moved = false;
  };
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;
  bool held_[2] = {}, down_[2] = {}, up_[2] = {};
  bool pendingDown_[2] = {}, pendingUp_[2] = {};
  int taken_[2] = {};
  int screenW_ = 1080, screenH_ = 1920;
  SafeInsets safeInsets_;
  std::function<void(const InputEvent&)> observer_;
};

// Read access for game code, on the running engine's input.
class Input {
 public:
  static int touchCount();
  static Touch GetTouch(int index);
  static bool GetKey(KeyCode k);
  static bool GetKeyDown(KeyCode k);
  static bool GetKeyUp(KeyCode k);
};

class Screen {
 public:
  static int width();
  static int height();
  // The part of the screen where buttons and text belong (see InputState::safeArea).
  static Rect safeArea();
};

}  // namespace ringfall::platform
