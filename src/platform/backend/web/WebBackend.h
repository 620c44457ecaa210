#pragma once
// The browser backend: WebGL 2 drawing into the page's canvas, touches, the mouse
// and keys from the page, the frames from the browser. No emscripten or OpenGL
// header is needed to use it.
//
//   auto backend = MakeWebBackend(WebOptions{}, &error);   // null: no WebGL 2, see `error`
//   static Engine engine(options, std::move(backend));     // lives as long as the page
//   RunInBrowser(engine);                                  // returns; the browser calls the frames
#include <deque>
#include <memory>
#include <string>

#include "platform/core/Engine.h"

namespace ringfall::platform {

struct WebOptions {
  std::string canvas = "#canvas";  // CSS selector of the canvas element
  // Anti-aliasing samples of the picture: 0 or 1 off, -1 automatic: 4 on a GPU,
  // off on a software renderer.
  int msaaSamples = -1;
  // The 3D scene's drawing scale, a fraction of the canvas's device pixels: 0
  // adapts to the frame time between a cap and a floor (platform/render/RenderScale.h),
  // a value in [0.25, 1] is kept.
  float renderScale = 0.f;
};

// A WebGL 2 context on the canvas; null with `error` set when the browser has none.
std::unique_ptr<Backend> MakeWebBackend(const WebOptions& options, std::string* error = nullptr);

// Hands the frame loop to the browser: one engine frame per animation frame
// (none while the tab is hidden or the page shows its card asking for the phone
// upright: the game is paused then). `engine` must outlive the page's frames.
// After the first frame is on the screen the page's Module.onFirstFrame is called, once.
void RunInBrowser(Engine& engine);

// Figures of a web backend for the page and its tests; false when `backend` is not one.
struct WebStats {
  double framesPerSecond = 0.0;  // over the last second of shown frames
  int width = 0, height = 0;     // picture size in pixels
  float sceneScale = 1.f;        // the 3D scene's drawing scale in the last frame
  int sceneWidth = 0, sceneHeight = 0;
  double pixelRatio = 1.0;  // device pixels per CSS pixel
  int samples = 0;          // anti-aliasing samples in use
  std::string renderer;     // the browser's real renderer, e.g. "Google SwiftShader"
};
bool GetWebStats(const Backend& backend, WebStats& stats);

// The page's safe-area insets (CSS pixels, the browser's env(safe-area-inset-*))
// in the pixels of a canvas shown at cssW x cssH CSS pixels and drawn at dw x dh.
SafeInsets SafeInsetsInPixels(const SafeInsets& css, double cssW, double cssH, int dw, int dh);

// The finger events that arrived between two frames, handed to the game at the
// next. A finger's release and its next press never land in the same frame: the
// game reads a finger's one phase a frame, so the press (and all that came after
// it) waits for the following frame instead of being lost behind the release.
class FingerEvents {
 public:
  enum class Kind { Down, Move, Up };
  void Push(Kind kind, int finger, Vector2 pos) { events_.push_back({kind, finger, pos}); }
  // Feeds this frame's share into `input`; the rest stays for the next call.
  void Deliver(InputState& input);
  size_t Pending() const { return events_.size(); }

 private:
  struct Event {
    Kind kind;
    int finger;
    Vector2 pos;
  };
  std::deque<Event> events_;
};

// Maps a touch's own identifier to the game's finger number: the lowest free
// number, where 0 is also the mouse's while its button is held.
class FingerNumbers {
 public:
  // The finger of `touch`, given a new number when `allocate` and it has none; -1 otherwise.
  int For(long touch, bool allocate);
  void Release(long touch);
  bool MouseDown() const { return mouseDown_; }
  // The mouse takes finger 0; false when a touch already holds it (or the mouse does).
  bool PressMouse();
  void ReleaseMouse() { mouseDown_ = false; }
  void Clear() {
    count_ = 0;
    mouseDown_ = false;
  }
  // Calls f(touch, finger) for every held touch.
  template <class F>
  void ForEach(F&& f) const {
    for (int i = 0; i < count_; ++i) f(touches_[i].touch, touches_[i].finger);
  }

 private:
  static constexpr int kMax = 32;  // more than any screen reports
  struct Held {
    long touch;
    int finger;
  };
  Held touches_[kMax] = {};
  int count_ = 0;
  bool mouseDown_ = false;
};

}  // namespace ringfall::platform
