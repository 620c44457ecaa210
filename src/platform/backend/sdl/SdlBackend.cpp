/*
 * Runs the game in an SDL window with an OpenGL context. Open sets things up in a fixed order:
 * SDL's video, window and context, renderer, text atlas, then scale and viewport. After that
 * PollInput passes events to the game as fingers and keys, FrameDelta paces and times the frame,
 * and Present builds draw lists from the scene, draws them and fills the statistics. Pointer
 * positions go through ToPicture, so input uses picture pixels counted from the bottom-left. The
 * free functions that are handed a Backend find this class by dynamic_cast and refuse or do
 * nothing for another kind.
 */
#include "platform/backend/sdl/SdlBackend.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/backend/sdl/detail/DrawLists.h"
#include "platform/backend/sdl/detail/GlRenderer.h"
#include "platform/backend/sdl/detail/PngWriter.h"
#include "platform/backend/sdl/detail/TextAtlas.h"
#include "platform/device/Device.h"
#include "platform/log/Debug.h"
#include "platform/render/RenderScale.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace ringfall::platform {

namespace {

// One kind of context to ask for; Open goes through a list of them until one works.
struct ContextAttempt {
  bool gles;
  int major, minor;
};

double Seconds(uint64_t ticks) {
  return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Create is the way in, since the constructor is private and opens nothing. Handles stay null
// until Open reaches them, which lets the destructor clean up after a failure at any step.
class SdlBackend final : public Backend {
 public:
  static std::unique_ptr<SdlBackend> Create(const SdlOptions& options, std::string& error);
  ~SdlBackend() override;

  // The engine is held as a bare pointer. Its screen size is set here because UpdateViewport first
  // ran inside Open, before there was an engine to tell.
  void Attach(Engine& engine) override {
    engine_ = &engine;
    engine.input().SetScreenSize(vw_, vh_);
    engine.input().SetSafeInsets(options_.safeInsets);
    // A shown window opens addresses in the system's browser (SDL starts the
    // opener itself, no shell); hidden ones, for pictures, only record them.
    if (!options_.hidden)
      Device::SetOpenURLHandler([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
    // This handler captures the backend, so the destructor must take it off again.
    Device::SetFullScreenHandler([this](bool on) {
      if (window_) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    });
    if (!options_.hidden) OpenHaptic();
  }
  void PollInput(InputState& input) override;
  double FrameDelta(double targetFrameTime) override;
  void Present(Engine& engine) override;
  bool QuitRequested() const override { return quit_; }
  bool IsHeadless() const override { return false; }

  bool Screenshot(const std::filesystem::path& png, std::string& error);
  detail::TextAtlas& atlas() { return atlas_; }
  Picture Read();
  const RenderStats& stats() const { return stats_; }
  void SetMeasure(bool on) { measure_ = on; }

 private:
  explicit SdlBackend(const SdlOptions& o) : options_(o), builder_(atlas_) {}
  bool Open(std::string& error);
  void UpdateViewport();
  Vector2 ToPicture(float drawableX, float drawableY) const;
  Vector2 WindowToPicture(int x, int y) const;
  int FingerFor(SDL_FingerID id, bool allocate);
  void ReleaseAll(InputState& input);
  void SetIcon();
  // The first rumble device there is (a phone's vibrator, a gamepad), felt on Device::Vibrate.
  void OpenHaptic();

  SdlOptions options_;
  SDL_Haptic* haptic_ = nullptr;
  // A subsystem that was started needs its own quit call, so this is kept apart from whether a
  // device was found.
  bool hapticStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool sdlStarted_ = false;
  bool gles_ = false;
  bool software_ = false;  // drawing on the CPU (Mesa's llvmpipe and the like)
  // The window's own framebuffer can take the picture as the offscreen one would.
  bool windowDrawable_ = false;
  // builder_ is constructed from atlas_, and members are built in the order declared, so the atlas
  // has to stay above it.
  detail::TextAtlas atlas_;
  detail::DrawListBuilder builder_;
  detail::FrameLists lists_;
  std::unique_ptr<detail::GlRenderer> renderer_;
  Engine* engine_ = nullptr;

  int dw_ = 0, dh_ = 0;                    // drawable size in pixels
  int vx_ = 0, vy_ = 0, vw_ = 0, vh_ = 0;  // the picture inside it
  bool quit_ = false;
  bool minimized_ = false;
  bool mouseDown_ = false;
  Vector2 lastMouse_;
  // From SDL's finger id to the small number the game sees. fingerPos_ is keyed by that small
  // number.
  std::map<SDL_FingerID, int> fingers_;
  // Last known places, which ReleaseAll needs because it has no touch event to take them from.
  std::map<int, Vector2> fingerPos_;
  // Counter value at the last timed frame; 0 until FrameDelta has measured one.
  uint64_t lastFrame_ = 0;
  bool measure_ = false;
  bool drewOnce_ = false;
  RenderScaler scaler_;
  RenderStats stats_;
};

std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlOptions& options, std::string& error) {
  std::unique_ptr<SdlBackend> b(new SdlBackend(options));
  // The destructor of b undoes whatever Open had reached.
  if (!b->Open(error)) return nullptr;
  return b;
}

bool SdlBackend::Open(std::string& error) {
  // Touches come as touches and the mouse as the mouse; nothing is synthesised
  // from the other. The Android back button arrives as a key.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    error = std::string("SDL could not start its video: ") + SDL_GetError();
    if (!HasDisplay()) error += " (no display; the offscreen driver draws without one)";
    return false;
  }
  sdlStarted_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string(driver) == "dummy") {
    error = "SDL's dummy video driver cannot draw; use the offscreen driver";
    return false;
  }

  int w = std::max(64, options_.width), h = std::max(64, options_.height);
  // Keep a shown window on the screen: shrink it, in proportion, to the usable area.
  SDL_Rect usable;
  if (!options_.hidden && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // A 1200 by 2000 window on a usable 1920 by 1040 gives k = min(1, 1.6, 1000 / 2000) = 0.5, so
    // it opens at 600 by 1000. 40 units of the height are kept free.
    float k = std::min({1.f, static_cast<float>(usable.w) / static_cast<float>(w),
                        static_cast<float>(usable.h - 40) / static_cast<float>(h)});
    // The lower bound also throws out a usable height of 40 or less, where k would be zero or
    // negative.
    if (k > 0.2f && k < 1.f) {
      w = static_cast<int>(static_cast<float>(w) * k);
      h = static_cast<int>(static_cast<float>(h) * k);
    }
  }
  Uint32 flags =
      SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;

  // Desktop OpenGL 3.3 core, then OpenGL ES 3.0, or the other way round with preferGles. The
  // window is made anew for each attempt because the attributes shape it when it is created.
  std::vector<ContextAttempt> attempts = {{false, 3, 3}, {true, 3, 0}};
  if (options_.preferGles) std::swap(attempts[0], attempts[1]);
  std::string why;
  for (const ContextAttempt& a : attempts) {
    // Clears what the attempt before set, such as the forward-compatible flag, which is asked for
    // on desktop OpenGL only.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    if (!a.gles) SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // A shown window may be drawn into directly (see Present); a hidden one only
    // ever shows the offscreen picture, which has its own depth buffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options_.hidden ? 0 : 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, options_.hidden ? 0 : 8);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
      why = std::string("window: ") + SDL_GetError();
      continue;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      why = std::string(a.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + ": " + SDL_GetError();
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      continue;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // epoxy gives ten times the major version plus the minor, so 3.3 is 33. A driver may hand out
    // another version or kind than asked, so the result is checked.
    int version = epoxy_gl_version();
    bool es = !epoxy_is_desktop_gl();
    if ((es && version < 30) || (!es && version < 33)) {
      why = "the driver gave OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10);
      SDL_GL_DeleteContext(context_);
      SDL_DestroyWindow(window_);
      context_ = nullptr;
      window_ = nullptr;
      continue;
    }
    gles_ = es;
    break;
  }
  // Failed attempts put the handles back to null, so a context here means one went through;
  // otherwise why holds the last reason.
  if (!context_) {
    error = "no OpenGL context: " + why;
    return false;
  }
  if (options_.vsync) {
    // -1 asks for adaptive sync, which shows a late frame at once instead of waiting for the next
    // refresh. Where that is refused, plain vsync is used.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* who = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string renderer = who ? who : "?";
  stats_.glVersion = std::string(ver ? ver : "?") + " on " + renderer;
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software Rasterizer"})
    software_ = software_ || renderer.find(name) != std::string::npos;
  int samples = options_.msaaSamples;
  // A negative setting leaves the choice to the driver found: no anti-aliasing on the CPU, 4
  // samples on a GPU.
  if (samples < 0) samples = software_ ? 0 : 4;
  renderer_ = std::make_unique<detail::GlRenderer>();
  if (!renderer_->Init(gles_, samples, error)) return false;
  renderer_->SetSoftware(software_);
  int depthBits = 0;
  SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits);
  // The depth size is read back because the driver may not give the 24 bits asked for. With
  // anti-aliasing on, this stays false and the picture is not asked for straight in the window.
  windowDrawable_ = !options_.hidden && !gles_ && depthBits == 24 && !renderer_->samples();
  std::string fontError;
  // A font that cannot be set up is logged and the window still opens.
  if (!atlas_.Init(fontError)) Debug::LogError("Text will not be drawn: " + fontError);
  Debug::Log("Drawing with " + stats_.glVersion +
             (renderer_->samples() ? ", " + std::to_string(renderer_->samples()) + "x anti-aliasing" : ""));
  SetIcon();
  // A scale set in the options wins. With a fixed frame time FrameDelta measures nothing, so the
  // scale is held at 1; otherwise the scaler goes by the frame times it is fed.
  if (options_.renderScale > 0.f)
    scaler_.SetFixed(options_.renderScale);
  else if (options_.fixedFrameTime > 0.0)
    scaler_.SetFixed(1.f);
  UpdateViewport();
  return true;
}

void SdlBackend::OpenHaptic() {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;  // no haptic support here: the calls stay counted only
  hapticStarted_ = true;
  // Stops at the first device that can rumble; those that cannot are closed again on the way.
  for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (!h) continue;
    if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      haptic_ = h;
      const char* name = SDL_HapticName(i);
      Debug::Log(std::string("Vibration through ") + (name ? name : "a rumble device"));
    } else {
      SDL_HapticClose(h);
    }
  }
  if (!haptic_) return;
  // Set only with a device open. The last number is in milliseconds: 15 for a Tick, 120 for
  // anything else.
  Device::SetVibrateHandler([this](Haptic kind) {
    // A tick is barely there; the strong one is a death's thud.
    if (haptic_) SDL_HapticRumblePlay(haptic_, kind == Haptic::Tick ? 0.3f : 0.9f, kind == Haptic::Tick ? 15 : 120);
  });
}

SdlBackend::~SdlBackend() {
  if (haptic_) {
    Device::SetVibrateHandler(nullptr);
    SDL_HapticClose(haptic_);
  }
  if (hapticStarted_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  // engine_ is set in Attach alone, so a backend that was never attached leaves handlers it did
  // not set in place.
  if (engine_ && !options_.hidden) Device::SetOpenURLHandler(nullptr);
  if (engine_) Device::SetFullScreenHandler(nullptr);
  if (context_) {
    // OpenGL objects can be deleted only while their context is current, so the renderer goes
    // first, then the context, then the window.
    SDL_GL_MakeCurrent(window_, context_);
    renderer_.reset();
    SDL_GL_DeleteContext(context_);
  }
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

void SdlBackend::SetIcon() {
  // A small ball over a ring, drawn here: the game ships no picture files.
  constexpr int n = 64;
  std::vector<uint32_t> px(n * n, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float ball = std::hypot(fx - 32.f, fy - 22.f);
      // Stretching y by 2.6 flattens the circle: the outer edge reaches 28 pixels sideways but
      // only about 10.8 up and down.
      float ringY = (fy - 46.f) * 2.6f;
      float ring = std::hypot(fx - 32.f, ringY);
      uint32_t c = 0;
      if (ring < 28.f && ring > 12.f) c = 0xFF3A7BF2u;  // ABGR in memory order: blue ring
      if (ball < 13.f) c = ball < 5.f && fx < 30.f && fy < 20.f ? 0xFFFFFFFFu : 0xFF2AA7FFu;  // orange ball
      px[static_cast<size_t>(y * n + x)] = c;
    }
  // The surface uses the pixels in px without copying them, so px must live until the surface is
  // freed.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), n, n, 32, n * 4, SDL_PIXELFORMAT_ABGR8888);
  if (icon) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
}

void SdlBackend::UpdateViewport() {
  SDL_GL_GetDrawableSize(window_, &dw_, &dh_);
  dw_ = std::max(1, dw_);
  dh_ = std::max(1, dh_);
  // The picture is the whole drawable: the game fills any shape of window.
  vw_ = dw_;
  vh_ = dh_;
  vx_ = 0;
  vy_ = 0;
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  // The last argument is drawable pixels per window unit: 2 for a drawable 1600 high in a window
  // 800 high.
  scaler_.SetLimits(RenderScaleLimitsFor(vw_, vh_, static_cast<double>(dh_) / std::max(1, wh)));
  if (engine_) engine_->input().SetScreenSize(vw_, vh_);
}

// In a drawable 800 high with no offset, a point 100 from the top comes out 700 from the bottom.
Vector2 SdlBackend::ToPicture(float x, float y) const {
  // Drawable pixels from the top-left to picture pixels from the bottom-left.
  return {x - static_cast<float>(vx_), static_cast<float>(dh_) - y - static_cast<float>(vy_)};
}

// Mouse events count in window units, which can be larger than drawable pixels. The half aims at
// the middle of the unit: x = 10 at a scale of 2 gives 21.
Vector2 SdlBackend::WindowToPicture(int x, int y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  float sx = static_cast<float>(dw_) / static_cast<float>(std::max(1, ww));
  float sy = static_cast<float>(dh_) / static_cast<float>(std::max(1, wh));
  return ToPicture((static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(y) + 0.5f) * sy);
}

int SdlBackend::FingerFor(SDL_FingerID id, bool allocate) {
  auto it = fingers_.find(id);
  if (it != fingers_.end()) return it->second;
  // A finger dropped by ReleaseAll while still on the screen ends up here; callers ignore its
  // later moves and its lift.
  if (!allocate) return -1;
  // The lowest id not held by another finger or by the mouse (finger 0).
  for (int candidate = 0;; ++candidate) {
    // With the mouse down and a touch holding 1, the next touch gets 2. Ids are free again once
    // their finger lifts.
    bool taken = candidate == 0 && mouseDown_;
    for (auto& [sdlId, f] : fingers_) taken = taken || f == candidate;
    if (!taken) {
      fingers_[id] = candidate;
      return candidate;
    }
  }
}

// For moments when the real release may never arrive, such as lost focus; without it the game
// would go on seeing a finger held down.
void SdlBackend::ReleaseAll(InputState& input) {
  if (mouseDown_) input.FingerUp(0, lastMouse_);
  mouseDown_ = false;
  for (auto& [sdlId, f] : fingers_) input.FingerUp(f, fingerPos_[f]);
  fingers_.clear();
}

void SdlBackend::PollInput(InputState& input) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            // One resize can bring both events. The sizes are read afresh each time, so running
            // twice does no harm.
            UpdateViewport();
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            minimized_ = true;
            ReleaseAll(input);
            if (engine_) engine_->SetPaused(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            // Maximising also comes through here, so the pause is lifted only if minimising had
            // set it.
            if (minimized_ && engine_) engine_->SetPaused(false);
            minimized_ = false;
            UpdateViewport();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            ReleaseAll(input);
            break;
          default:
            break;
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        ReleaseAll(input);
        if (engine_) engine_->SetPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        if (engine_) engine_->SetPaused(false);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
          // The mouse is finger 0; a touch already holding 0 keeps it.
          bool zeroTaken = false;
          for (auto& [id, f] : fingers_) zeroTaken = zeroTaken || f == 0;
          // Leaves the switch with mouseDown_ still false, so the motion and release that belong
          // to this press are dropped too.
          if (zeroTaken) break;
          mouseDown_ = true;
          lastMouse_ = WindowToPicture(e.button.x, e.button.y);
          input.FingerDown(0, lastMouse_);
        }
        break;
      case SDL_MOUSEMOTION:
        if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID) {
          lastMouse_ = WindowToPicture(e.motion.x, e.motion.y);
          input.FingerMove(0, lastMouse_);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (mouseDown_ && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
          mouseDown_ = false;
          lastMouse_ = WindowToPicture(e.button.x, e.button.y);
          input.FingerUp(0, lastMouse_);
        }
        break;
      case SDL_FINGERDOWN: {
        int f = FingerFor(e.tfinger.fingerId, true);
        // SDL gives touches as fractions of the window, so they scale straight to drawable pixels:
        // 0.5 in a drawable 1080 wide is 540.
        Vector2 p = ToPicture(e.tfinger.x * static_cast<float>(dw_), e.tfinger.y * static_cast<float>(dh_));
        fingerPos_[f] = p;
        input.FingerDown(f, p);
        break;
      }
      case SDL_FINGERMOTION: {
        int f = FingerFor(e.tfinger.fingerId, false);
        if (f < 0) break;
        Vector2 p = ToPicture(e.tfinger.x * static_cast<float>(dw_), e.tfinger.y * static_cast<float>(dh_));
        fingerPos_[f] = p;
        input.FingerMove(f, p);
        break;
      }
      case SDL_FINGERUP: {
        int f = FingerFor(e.tfinger.fingerId, false);
        if (f < 0) break;
        Vector2 p = ToPicture(e.tfinger.x * static_cast<float>(dw_), e.tfinger.y * static_cast<float>(dh_));
        // Frees the id for the next touch. Its fingerPos_ entry stays behind and is overwritten
        // when the id is used again.
        fingers_.erase(e.tfinger.fingerId);
        input.FingerUp(f, p);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // A held key sends its down event over and over; the repeats are dropped.
        if (e.key.repeat) break;
        SDL_Keycode k = e.key.keysym.sym;
        bool down = e.type == SDL_KEYDOWN;
        if (k == SDLK_SPACE)
          down ? input.KeyDown(KeyCode::Space) : input.KeyUp(KeyCode::Space);
        else if (k == SDLK_ESCAPE || k == SDLK_AC_BACK)
          down ? input.KeyDown(KeyCode::Escape) : input.KeyUp(KeyCode::Escape);
        break;
      }
      default:
        break;
    }
  }
}

double SdlBackend::FrameDelta(double target) {
  // Neither waits nor measures: the game moves on by the same amount however long a frame takes to
  // draw.
  if (options_.fixedFrameTime > 0.0) return options_.fixedFrameTime;
  uint64_t now = SDL_GetPerformanceCounter();
  // The first call has nothing to measure from, so it starts the clock and answers with the
  // target, or 1/60 without one.
  if (lastFrame_ == 0) {
    lastFrame_ = now;
    return target > 0.0 ? target : 1.0 / 60.0;
  }
  // Pace to the target rate: sleep most of what is left, then wait out the last bit.
  // A minimised window idles at a few frames a second.
  double frame = minimized_ ? 0.2 : target;
  if (frame > 0.0) {
    while (true) {
      double left = frame - Seconds(SDL_GetPerformanceCounter() - lastFrame_);
      if (left <= 0.0) break;
      // A sleep can run long, so it is cut short: with 10 ms left it asks for 8. Under 2 ms the
      // loop just watches the counter.
      if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.0015) * 1000.0));
    }
  }
  // Read again so that dt takes in the wait as well.
  now = SDL_GetPerformanceCounter();
  double dt = Seconds(now - lastFrame_);
  lastFrame_ = now;
  // The slow idle frames of a minimised window say nothing about drawing speed, so the scaler does
  // not see them.
  if (!minimized_) scaler_.FrameTook(dt);
  return ClampFrameTime(dt);
}

void SdlBackend::Present(Engine&) {
  if (minimized_) return;
  uint64_t t0 = SDL_GetPerformanceCounter();
  builder_.Build(vw_, vh_, lists_);
  uint64_t t1 = SDL_GetPerformanceCounter();
  // A picture the size of the window is drawn straight into it: no copy.
  const bool intoWindow = windowDrawable_ && vx_ == 0 && vy_ == 0 && vw_ == dw_ && vh_ == dh_;
  // intoWindow is only a request; drewIntoWindow below tells what the renderer did.
  renderer_->Draw(lists_, atlas_, intoWindow, scaler_.scale());
  // A hidden window (pictures, screenshots) is never seen: the picture stays
  // where it was drawn and is read from there, not copied into the window first.
  if (!renderer_->drewIntoWindow() && !options_.hidden) {
    // Mesa's software renderer (22.x) can copy a picture whose last tiles are still
    // being drawn: the copy then misses them. Waiting for the picture first is what
    // the software renderer would do on that copy anyway.
    if (software_) glFinish();
    renderer_->Present(dw_, dh_, vx_, vy_);
  }
  // OpenGL calls may only queue work. Waiting for it here puts the drawing itself into the time
  // taken next.
  if (measure_) glFinish();
  uint64_t t2 = SDL_GetPerformanceCounter();
  if (!options_.hidden) SDL_GL_SwapWindow(window_);
  drewOnce_ = true;
  // Both times count from t0, so drawMs includes buildMs. The swap, which can wait for the screen,
  // comes after t2 and is in neither.
  stats_.buildMs = Seconds(t1 - t0) * 1000.0;
  stats_.drawMs = Seconds(t2 - t0) * 1000.0;
  stats_.drawCalls = renderer_->drawCalls();
  stats_.triangles = renderer_->triangles();
  stats_.instances = lists_.instancesDrawn;
  stats_.width = vw_;
  stats_.height = vh_;
  stats_.sceneScale = scaler_.scale();
  stats_.sceneWidth = renderer_->sceneWidth();
  stats_.sceneHeight = renderer_->sceneHeight();
  stats_.intoWindow = renderer_->drewIntoWindow();
}

Picture SdlBackend::Read() {
  Picture p;
  if (!drewOnce_) return p;
  // Reading works on whichever context is current, so this one is selected first.
  SDL_GL_MakeCurrent(window_, context_);
  // An empty rgba is what Screenshot takes as failure, so nothing half filled is passed on.
  if (!renderer_->ReadPicture(p.rgba, p.width, p.height)) p = {};
  return p;
}

bool SdlBackend::Screenshot(const std::filesystem::path& png, std::string& error) {
  Picture p = Read();
  if (p.rgba.empty()) {
    error = "nothing has been drawn yet";
    return false;
  }
  return detail::WritePng(png, p.rgba, p.width, p.height, error);
}

}  // namespace

Color Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  // Pixel (2, 1) of a picture 10 wide starts at byte (10 + 2) * 4 = 48.
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

// Call it before the backend is made, as SDL picks its driver when its video starts. A driver
// named in the environment is kept.
void UseOffscreenVideo() {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (!chosen || !*chosen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

std::unique_ptr<Backend> MakeSdlBackend(const SdlOptions& options, std::string* error) {
  std::string why;
  auto b = SdlBackend::Create(options, why);
  if (!b && error) *error = why;
  return b;
}

bool GetRenderStats(const Backend& backend, RenderStats& stats) {
  auto* b = dynamic_cast<const SdlBackend*>(&backend);
  // Another kind of backend gets default values, so no old numbers are left in stats.
  stats = b ? b->stats() : RenderStats{};
  return b != nullptr;
}

void SetMeasureDrawing(Backend& backend, bool on) {
  if (auto* b = dynamic_cast<SdlBackend*>(&backend)) b->SetMeasure(on);
}

bool SaveScreenshot(Backend& backend, const std::filesystem::path& png, std::string* error) {
  auto* b = dynamic_cast<SdlBackend*>(&backend);
  // The reason for a failed cast; Screenshot replaces it when it fails itself.
  std::string why = "not a window backend";
  bool ok = b && b->Screenshot(png, why);
  if (!ok && error) *error = why;
  return ok;
}

// Lays the text out at the canvas's scale without drawing a frame. It needs a ready atlas and a
// text whose RectTransform has a canvas.
bool MeasureDrawnText(Backend& backend, const Text& text, DrawnText& out) {
  auto* b = dynamic_cast<SdlBackend*>(&backend);
  if (!b || !b->atlas().ready()) return false;
  auto* rt = text.gameObject()->GetComponent<RectTransform>();
  Canvas* canvas = rt ? rt->canvas() : nullptr;
  if (!canvas) return false;
  Rect r = rt->rect();
  detail::TextLayout t = detail::LayoutText(b->atlas(), text, r, canvas->scaleFactor());
  out.fontSize = t.fontSize;
  out.size = {t.widest, t.blockHeight};
  out.box = r.size();
  return true;
}

Picture ReadPicture(Backend& backend) {
  auto* b = dynamic_cast<SdlBackend*>(&backend);
  return b ? b->Read() : Picture{};
}

bool RenderFramesToPng(Engine& engine, int frames, const std::filesystem::path& png, std::string* error) {
  // Checked before the first tick, so the game does not move on when no picture could come of it.
  if (!dynamic_cast<SdlBackend*>(&engine.backend())) {
    if (error) *error = "the engine does not run on a window backend";
    return false;
  }
  // Runs one frame even when asked for 0 or less, so there is a picture to save; a request to quit
  // ends the run early.
  for (int i = 0; i < std::max(1, frames) && !engine.QuitRequested(); ++i) engine.Tick();
  return SaveScreenshot(engine.backend(), png, error);
}

}  // namespace ringfall::platform
