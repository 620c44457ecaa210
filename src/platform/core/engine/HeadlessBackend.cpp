// The headless backend: a fixed frame time and scripted touches and keys.
#include "platform/core/Engine.h"

namespace ringfall::platform {

// Scans the whole script on each call and applies the events of the current frame in the order
// they were added, so a down and an up in one frame arrive as scripted.
void HeadlessBackend::PollInput(InputState& input) {
  for (const Event& e : events_) {
    if (e.frame != frame_) continue;
    switch (e.kind) {
      case 0:
        input.FingerDown(e.finger, e.pos);
        break;
      case 1:
        input.FingerMove(e.finger, e.pos);
        break;
      case 2:
        input.FingerUp(e.finger, e.pos);
        break;
      case 3:
        input.KeyDown(e.key);
        break;
      default:
        input.KeyUp(e.key);
        break;
    }
  }
  // Moves on once per poll, so an event added for a frame already polled is not delivered.
  ++frame_;
}

HeadlessBackend& HeadlessBackend::TouchDown(int frame, int finger, Vector2 pos) {
  // Kind 0 is a finger down; the key is only filler, which PollInput does not read for kinds 0 to
  // 2.
  events_.push_back({frame, 0, finger, pos, KeyCode::Space});
  return *this;
}
HeadlessBackend& HeadlessBackend::TouchMove(int frame, int finger, Vector2 pos) {
  events_.push_back({frame, 1, finger, pos, KeyCode::Space});
  return *this;
}
HeadlessBackend& HeadlessBackend::TouchUp(int frame, int finger, Vector2 pos) {
  events_.push_back({frame, 2, finger, pos, KeyCode::Space});
  return *this;
}
HeadlessBackend& HeadlessBackend::Key(int frame, KeyCode key, bool down) {
  // Kind 4, a key release, is what PollInput's default case handles.
  events_.push_back({frame, down ? 3 : 4, 0, {}, key});
  return *this;
}

}  // namespace ringfall::platform
