/*
 * Collects raw finger and key events between frames and turns them into one snapshot in
 * BeginFrame. The event methods mark pending state on fingers and keys; the stored touches and key
 * edges change only in BeginFrame, so they hold still for the whole frame. Input and Screen
 * forward to the running engine's InputState.
 */
#include "platform/input/Input.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace ringfall::platform {

void InputState::FingerDown(int id, Vector2 pos) {
  if (observer_) observer_({InputEvent::Kind::FingerDown, id, pos});
  // A finger whose lift is still pending does not block its id: a quick second tap gets its own
  // entry, and both can appear in one frame's touches.
  for (auto& f : fingers_)
    if (f.id == id && !f.endPending) return;  // already down
  fingers_.push_back({id, pos, pos});
}

void InputState::FingerMove(int id, Vector2 pos) {
  if (observer_) observer_({InputEvent::Kind::FingerMove, id, pos});
  for (auto& f : fingers_)
    if (f.id == id && !f.endPending) {
      // Stays set until BeginFrame, so a finger that moves away and back still counts as Moved,
      // with a zero delta.
      if (!(f.pos == pos)) f.moved = true;
      f.pos = pos;
    }
}

void InputState::FingerUp(int id, Vector2 pos) {
  if (observer_) observer_({InputEvent::Kind::FingerUp, id, pos});
  for (auto& f : fingers_)
    if (f.id == id && !f.endPending) {
      f.pos = pos;
      f.endPending = true;
    }
}

void InputState::KeyDown(KeyCode k) {
  if (observer_) observer_({InputEvent::Kind::KeyDown, 0, {}, k});
  pendingDown_[Index(k)] = true;
}
void InputState::KeyUp(KeyCode k) {
  if (observer_) observer_({InputEvent::Kind::KeyUp, 0, {}, k});
  pendingUp_[Index(k)] = true;
}

void InputState::SetScreenSize(int w, int h) {
  if (observer_ && (w != screenW_ || h != screenH_)) observer_({InputEvent::Kind::ScreenSize, 0, {}, {}, w, h});
  screenW_ = w;
  screenH_ = h;
}

Rect InputState::safeArea() const {
  const float w = static_cast<float>(std::max(1, screenW_)), h = static_cast<float>(std::max(1, screenH_));
  // Left and bottom win over right and top: on a width of 100, left 80 and right 50 become 80 and
  // 19, leaving one pixel.
  const float left = std::clamp(safeInsets_.left, 0.f, w - 1.f), bottom = std::clamp(safeInsets_.bottom, 0.f, h - 1.f);
  const float right = std::clamp(safeInsets_.right, 0.f, w - 1.f - left);
  const float top = std::clamp(safeInsets_.top, 0.f, h - 1.f - bottom);
  return Rect{left, bottom, w - left - right, h - bottom - top};
}

void InputState::Apply(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::FingerDown:
      FingerDown(e.finger, e.position);
      break;
    case InputEvent::Kind::FingerMove:
      FingerMove(e.finger, e.position);
      break;
    case InputEvent::Kind::FingerUp:
      FingerUp(e.finger, e.position);
      break;
    case InputEvent::Kind::KeyDown:
      KeyDown(e.key);
      break;
    case InputEvent::Kind::KeyUp:
      KeyUp(e.key);
      break;
    case InputEvent::Kind::ScreenSize:
      SetScreenSize(e.width, e.height);
      break;
  }
}

void InputState::BeginFrame() {
  touches_.clear();
  std::vector<Finger> keep;
  for (auto& f : fingers_) {
    Touch t;
    t.fingerId = f.id;
    t.position = f.pos;
    t.deltaPosition = f.pos - f.lastPos;
    // Movement before the first report is absorbed: the delta is zero and the last position
    // restarts here. A pending end stays set, so the next frame reports Ended.
    if (f.beganPending) {
      t.phase = TouchPhase::Began;
      t.deltaPosition = {};
      f.beganPending = false;
      // A tap that went down and up between two frames still shows Began first.
      f.moved = false;
      f.lastPos = f.pos;
      touches_.push_back(t);
      keep.push_back(f);
      continue;
    }
    if (f.endPending) {
      t.phase = TouchPhase::Ended;
      touches_.push_back(t);
      continue;  // dropped after this frame
    }
    t.phase = f.moved ? TouchPhase::Moved : TouchPhase::Stationary;
    f.moved = false;
    f.lastPos = f.pos;
    touches_.push_back(t);
    keep.push_back(f);
  }
  fingers_ = std::move(keep);
  for (int i = 0; i < 2; ++i) {
    // Edges are worked out before held_ changes: a repeated down while held gives no new edge, and
    // a key pressed and released between two frames sets both edges yet ends up not held.
    down_[i] = pendingDown_[i] && !held_[i];
    up_[i] = pendingUp_[i] && (held_[i] || pendingDown_[i]);
    if (pendingDown_[i]) held_[i] = true;
    if (pendingUp_[i]) held_[i] = false;
    pendingDown_[i] = pendingUp_[i] = false;
  }
}

int Input::touchCount() { return Engine::Current().input().touchCount(); }
Touch Input::GetTouch(int i) {
  auto& in = Engine::Current().input();
  // A bad index yields a default Touch, whose phase is Began, so callers need to check touchCount
  // first.
  return i >= 0 && i < in.touchCount() ? in.GetTouch(i) : Touch{};
}
bool Input::GetKey(KeyCode k) { return Engine::Current().input().GetKey(k); }
bool Input::GetKeyDown(KeyCode k) { return Engine::Current().input().GetKeyDown(k); }
bool Input::GetKeyUp(KeyCode k) { return Engine::Current().input().GetKeyUp(k); }
int Screen::width() { return Engine::Current().input().screenWidth(); }
int Screen::height() { return Engine::Current().input().screenHeight(); }
Rect Screen::safeArea() { return Engine::Current().input().safeArea(); }

}  // namespace ringfall::platform
