#pragma once
// The window backend: an SDL2 window with OpenGL drawing, touch, mouse and
// keys. No SDL or OpenGL header is needed to use it.
//
//   std::string error;
//   auto backend = MakeSdlBackend(SdlOptions{}, &error);   // null: no display, see `error`
//   Engine engine(options, std::move(backend));
//   while (!engine.QuitRequested()) engine.Tick();
//
// Without a display (CI, a server), call UseOffscreenVideo() first: SDL then
// draws through EGL into memory, and screenshots work as in a window.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"

namespace ringfall::platform {

struct SdlOptions {
  // Window size in screen points; the picture fills the whole window, whatever
  // its shape (the game lays itself out for it).
  int width = 540, height = 960;
  // The screen's edges to keep buttons and text clear of (a phone's notch and
  // rounded corners), in the picture's pixels; the picture still fills them.
  SafeInsets safeInsets;
  std::string title = "Ringfall";
  bool resizable = true;
  bool hidden = false;  // make the window but never show it (screenshots)
  bool vsync = true;    // where the driver offers it; frames are paced to the target rate anyway
  // Anti-aliasing samples of the picture: 0 or 1 off, -1 automatic: 4 on a GPU,
  // off on a software renderer (Mesa's llvmpipe draws 4 samples at about half the speed).
  int msaaSamples = -1;
  // > 0: every frame advances the game by exactly this many seconds and is not
  // paced (screenshots and tests give the same picture on every machine).
  double fixedFrameTime = 0.0;
  // The 3D scene's drawing scale, a fraction of the window's pixels: 0 adapts
  // to the frame time (between a cap and a floor, see platform/render/RenderScale.h),
  // a value in [0.25, 1] is kept. With a fixed frame time, 0 means 1: the pictures
  // are the same on every machine.
  float renderScale = 0.f;
  // Ask for an OpenGL ES 3.0 context first (else OpenGL 3.3 core first, ES as the fallback).
  bool preferGles = false;
};

// The sides a window may have, and the widest covered edge, in pixels.
inline constexpr int kFewestWindowPixels = 64, kMostWindowPixels = 8192;
inline constexpr int kMostSafeInsetPixels = 4096;
// Parses "540x960" (also "540X960"); false unless both are whole numbers in
// [kFewestWindowPixels, kMostWindowPixels].
bool ParseWindowSize(std::string_view text, int& width, int& height);
// Parses "T,R,B,L" (pixels from the top, right, bottom and left edges, e.g.
// "88,0,68,0"); false unless all four are whole numbers in [0, kMostSafeInsetPixels].
bool ParseSafeInsets(std::string_view text, SafeInsets& insets);
// True when a display server is named in the environment (X11 or Wayland).
bool HasDisplay();
// Chooses SDL's offscreen video driver (EGL, no display), unless a driver is already
// chosen through SDL_VIDEODRIVER. Call before MakeSdlBackend.
void UseOffscreenVideo();

// A window and an OpenGL context; null with `error` set when either cannot be made.
std::unique_ptr<Backend> MakeSdlBackend(const SdlOptions& options, std::string* error = nullptr);

// Figures of the last drawn frame of an SDL backend.
struct RenderStats {
  int drawCalls = 0;  // draw commands sent to OpenGL (all cameras and the UI)
  int triangles = 0;
  int instances = 0;          // mesh renderers drawn
  double buildMs = 0.0;       // CPU time building the draw lists
  double drawMs = 0.0;        // the whole of drawing: build, submit and wait for the picture
  int width = 0, height = 0;  // picture size in pixels
  float sceneScale = 1.f;     // the 3D scene's drawing scale
  int sceneWidth = 0, sceneHeight = 0;
  bool intoWindow = false;  // drawn straight into the window, without an offscreen copy
  std::string glVersion;    // e.g. "OpenGL ES 3.2 Mesa 22.3.6" or "4.5 (Core Profile) Mesa 22.3.6"
};
// False (and zeros) when `backend` is not an SDL backend.
bool GetRenderStats(const Backend& backend, RenderStats& stats);
// When on, every Present waits for the picture to be finished so that drawMs is
// the real cost of a frame (off by default: it costs the overlap of CPU and GPU).
void SetMeasureDrawing(Backend& backend, bool on);

// Writes the last drawn picture as a PNG file.
bool SaveScreenshot(Backend& backend, const std::filesystem::path& png, std::string* error = nullptr);
// Runs `frames` frames (at least one) of an engine that runs on an SDL backend,
// then writes the last picture as a PNG file.
bool RenderFramesToPng(Engine& engine, int frames, const std::filesystem::path& png, std::string* error = nullptr);

// How a label is drawn on the current screen: the font size it is drawn at (in
// canvas units, after shrinking to fit), the width of its widest line and the
// height of its lines, against its rectangle's size. False when `backend` is not
// an SDL backend, the label is on no canvas, or no font could be opened.
struct DrawnText {
  float fontSize = 0;
  Vector2 size;  // the text's, canvas units
  Vector2 box;   // its rectangle's, canvas units
};
class Text;
bool MeasureDrawnText(Backend& backend, const Text& text, DrawnText& out);

// Reads the last drawn picture: RGBA rows from the top down. Empty on failure.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // Out of range reads give transparent black.
  Color At(int x, int y) const;  // x from the left, y from the top
};
Picture ReadPicture(Backend& backend);

}  // namespace ringfall::platform
