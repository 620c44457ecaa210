#include "platform/backend/web/WebBackend.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/backend/sdl/detail/DrawLists.h"
#include "platform/backend/sdl/detail/GlRenderer.h"
#include "platform/backend/sdl/detail/TextAtlas.h"
#include "platform/device/Device.h"
#include "platform/log/Debug.h"
#include "platform/render/RenderScale.h"

namespace ringfall::platform {

namespace {

// The page's real renderer: WebGL masks its renderer string ("WebKit WebGL"), and
// only the debug extension tells a software renderer from a GPU.
EM_JS(char*, ringfall_unmasked_renderer, (), {
  var ctx = GL.currentContext ? GL.currentContext.GLctx : null;
  var name = "";
  if (ctx) {
    var ext = ctx.getExtension("WEBGL_debug_renderer_info");
    name = ext ? ctx.getParameter(ext.UNMASKED_RENDERER_WEBGL) : ctx.getParameter(ctx.RENDERER);
  }
  return stringToNewUTF8(String(name || ""));
});

// The canvas's top-left corner in the page's client coordinates (CSS pixels).
EM_JS(void, ringfall_canvas_origin, (const char* selector, double* x, double* y), {
  var el = document.querySelector(UTF8ToString(selector));
  var r = el ? el.getBoundingClientRect() : {left : 0, top : 0};
  HEAPF64[x >> 3] = r.left;
  HEAPF64[y >> 3] = r.top;
});

// The page's safe-area insets in CSS pixels, read from an element whose padding
// is env(safe-area-inset-*) (the page's "safe-area" probe); zeros without one.
EM_JS(void, ringfall_safe_insets, (double* out), {
  var el = document.getElementById("safe-area");
  var v = [ 0, 0, 0, 0 ];
  if (el) {
    var st = getComputedStyle(el);
    v = [ st.paddingTop, st.paddingRight, st.paddingBottom, st.paddingLeft ].map(function(p) {
      return parseFloat(p) || 0;
    });
  }
  for (var i = 0; i < 4; ++i) HEAPF64[(out >> 3) + i] = v[i];
});

// Whether the page shows its card asking for the phone upright (a phone held
// sideways): the page's style decides when, and the game only reads the card.
EM_JS(int, ringfall_card_shown, (), {
  var el = document.getElementById("upright");
  return el && getComputedStyle(el).display !== "none" ? 1 : 0;
});

// Opens an address in a new tab, the game's page staying open behind it.
EM_JS(int, ringfall_open_tab, (const char* url), {
  window.open(UTF8ToString(url), "_blank", "noopener");
  return 1;
});

// The page learns that the game is on the screen (it then registers its offline copy).
EM_JS(void, ringfall_first_frame, (), {
  if (Module.onFirstFrame) Module.onFirstFrame();
});

// A buzz of `ms` milliseconds where the phone's browser offers it (Android's do;
// others ignore it).
EM_JS(void, ringfall_vibrate, (int ms), {
  if (navigator.vibrate) navigator.vibrate(ms);
});

// A light tick is as short as a phone's motor can make felt; the strong one is a thud.
constexpr int kTickMs = 12, kStrongMs = 60;

bool IsSoftwareRenderer(const std::string& renderer) {
  for (const char* name : {"SwiftShader", "llvmpipe", "softpipe", "swrast", "Software"})
    if (renderer.find(name) != std::string::npos) return true;
  return false;
}

class WebBackend final : public Backend {
 public:
  explicit WebBackend(const WebOptions& o) : options_(o), builder_(atlas_) {}
  ~WebBackend() override;
  bool Open(std::string& error);

  void Attach(Engine& engine) override {
    engine_ = &engine;
    engine.input().SetScreenSize(dw_, dh_);
    engine.input().SetSafeInsets(insets_);
    Device::SetOpenURLHandler([](const std::string& url) { return ringfall_open_tab(url.c_str()) != 0; });
    Device::SetVibrateHandler([](Haptic kind) { ringfall_vibrate(kind == Haptic::Tick ? kTickMs : kStrongMs); });
  }
  void PollInput(InputState& input) override;
  double FrameDelta(double targetFrameTime) override;
  void Present(Engine& engine) override;
  bool IsHeadless() const override { return false; }
  // A page has no app to quit: leaving is the browser's own business.
  bool CanQuit() const override { return false; }

  const WebStats& stats() const { return stats_; }

  // Whether the game may run a frame now. Behind the card asking for the phone
  // upright it is paused as in a hidden tab, which gets no frames at all: the
  // touches held are let go, the pause is sent, and no frame runs until the card
  // goes. The time behind the card or hidden is not the game's.
  bool Awake() {
    Sleep(hidden_, ringfall_card_shown() != 0);
    return !hidden_ && !covered_;
  }

 private:
  using Kind = FingerEvents::Kind;
  struct KeyEvent {
    KeyCode key;
    bool down;
  };

  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
  static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
  static EM_BOOL OnBlur(int type, const EmscriptenFocusEvent* e, void* self);

  void Listen(bool on);
  void UpdateSize();
  Vector2 ToPicture(double cssX, double cssY) const;
  void ReleaseAll();
  // The page hidden or covered by the card: the pause begins or ends as either changes.
  void Sleep(bool hidden, bool covered);

  WebOptions options_;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  detail::TextAtlas atlas_;
  detail::DrawListBuilder builder_;
  detail::FrameLists lists_;
  std::unique_ptr<detail::GlRenderer> renderer_;
  Engine* engine_ = nullptr;

  double cssW_ = 1, cssH_ = 1, originX_ = 0, originY_ = 0;
  int dw_ = 1, dh_ = 1;  // canvas pixels
  SafeInsets insets_;  // canvas pixels
  FingerNumbers fingers_;
  FingerEvents events_;
  std::deque<KeyEvent> keys_;
  Vector2 lastPos_[64];
  bool hidden_ = false;
  bool covered_ = false;  // by the card asking for the phone upright
  double lastFrame_ = 0.0;
  double fpsStart_ = 0.0;
  int fpsFrames_ = 0;
  bool presented_ = false;
  RenderScaler scaler_;
  WebStats stats_;
};

bool WebBackend::Open(std::string& error) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_FALSE;  // the picture has its own depth buffer
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;  // and its own anti-aliasing
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  context_ = emscripten_webgl_create_context(options_.canvas.c_str(), &attrs);
  if (context_ <= 0) {
    error = "the browser gave no WebGL 2 context";
    return false;
  }
  emscripten_webgl_make_context_current(context_);
  if (epoxy_gl_version() < 30) {
    error = "the browser's WebGL is older than WebGL 2";
    return false;
  }
  char* who = ringfall_unmasked_renderer();
  stats_.renderer = who ? who : "";
  std::free(who);
  int samples = options_.msaaSamples;
  if (samples < 0) samples = IsSoftwareRenderer(stats_.renderer) ? 0 : 4;
  renderer_ = std::make_unique<detail::GlRenderer>();
  if (!renderer_->Init(/*gles=*/true, samples, error)) return false;
  renderer_->SetWindowHasDepth(false);  // asked for none: the picture has its own
  if (options_.renderScale > 0.f) scaler_.SetFixed(options_.renderScale);
  stats_.samples = renderer_->samples();
  std::string fontError;
  if (!atlas_.Init(fontError)) Debug::LogError("Text will not be drawn: " + fontError);
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  Debug::Log(std::string("Drawing with ") + (version ? version : "?") + " on " + stats_.renderer +
             (stats_.samples ? ", " + std::to_string(stats_.samples) + "x anti-aliasing" : ""));

  Listen(true);
  EmscriptenVisibilityChangeEvent v;
  if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) hidden_ = v.hidden;
  covered_ = ringfall_card_shown() != 0;
  UpdateSize();
  return true;
}

// Registers the page's event handlers (on) or removes them (off).
void WebBackend::Listen(bool on) {
  const char* canvas = options_.canvas.c_str();
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  void* self = on ? this : nullptr;
  emscripten_set_touchstart_callback(canvas, self, EM_TRUE, on ? OnTouch : nullptr);
  emscripten_set_touchmove_callback(canvas, self, EM_TRUE, on ? OnTouch : nullptr);
  emscripten_set_touchend_callback(canvas, self, EM_TRUE, on ? OnTouch : nullptr);
  emscripten_set_touchcancel_callback(canvas, self, EM_TRUE, on ? OnTouch : nullptr);
  // The mouse goes down on the canvas; its moves and release are followed
  // anywhere on the page, so a release outside the canvas still ends the hold.
  emscripten_set_mousedown_callback(canvas, self, EM_TRUE, on ? OnMouse : nullptr);
  emscripten_set_mousemove_callback(window, self, EM_TRUE, on ? OnMouse : nullptr);
  emscripten_set_mouseup_callback(window, self, EM_TRUE, on ? OnMouse : nullptr);
  emscripten_set_keydown_callback(window, self, EM_TRUE, on ? OnKey : nullptr);
  emscripten_set_keyup_callback(window, self, EM_TRUE, on ? OnKey : nullptr);
  emscripten_set_visibilitychange_callback(self, EM_TRUE, on ? OnVisibility : nullptr);
  emscripten_set_blur_callback(window, self, EM_TRUE, on ? OnBlur : nullptr);
}

WebBackend::~WebBackend() {
  Listen(false);
  if (engine_) {
    Device::SetOpenURLHandler(nullptr);
    Device::SetVibrateHandler(nullptr);
  }
  if (context_ > 0) {
    emscripten_webgl_make_context_current(context_);
    renderer_.reset();
    emscripten_webgl_destroy_context(context_);
  }
}

void WebBackend::UpdateSize() {
  // The canvas fills the page (its style says so); its pixels follow its size on
  // the screen at the screen's own density, so the picture is sharp on phones.
  double w = 0, h = 0;
  emscripten_get_element_css_size(options_.canvas.c_str(), &w, &h);
  double ratio = emscripten_get_device_pixel_ratio();
  if (!(ratio > 0.0)) ratio = 1.0;
  cssW_ = std::max(1.0, w);
  cssH_ = std::max(1.0, h);
  int dw = std::max(1, static_cast<int>(std::lround(cssW_ * ratio)));
  int dh = std::max(1, static_cast<int>(std::lround(cssH_ * ratio)));
  ringfall_canvas_origin(options_.canvas.c_str(), &originX_, &originY_);
  if (dw != dw_ || dh != dh_) {
    dw_ = dw;
    dh_ = dh;
    emscripten_set_canvas_element_size(options_.canvas.c_str(), dw_, dh_);
  }
  // The picture is the whole canvas: the game lays itself out for any shape, and
  // keeps its buttons clear of the screen's notch and corners.
  double css[4] = {0, 0, 0, 0};
  ringfall_safe_insets(css);
  insets_ = SafeInsetsInPixels({static_cast<float>(css[0]), static_cast<float>(css[1]), static_cast<float>(css[2]),
                                static_cast<float>(css[3])},
                               cssW_, cssH_, dw_, dh_);
  if (engine_) {
    engine_->input().SetScreenSize(dw_, dh_);
    engine_->input().SetSafeInsets(insets_);
  }
  stats_.pixelRatio = ratio;
  scaler_.SetLimits(RenderScaleLimitsFor(dw_, dh_, ratio));
}

Vector2 WebBackend::ToPicture(double cssX, double cssY) const {
  // CSS pixels from the canvas's top-left to picture pixels from the bottom-left.
  double x = cssX * static_cast<double>(dw_) / cssW_;
  double y = cssY * static_cast<double>(dh_) / cssH_;
  return {static_cast<float>(x), static_cast<float>(dh_) - static_cast<float>(y)};
}

void WebBackend::ReleaseAll() {
  if (fingers_.MouseDown()) events_.Push(Kind::Up, 0, lastPos_[0]);
  fingers_.ForEach([this](long, int f) { events_.Push(Kind::Up, f, lastPos_[f]); });
  fingers_.Clear();
}

EM_BOOL WebBackend::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  auto* b = static_cast<WebBackend*>(self);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    bool down = type == EMSCRIPTEN_EVENT_TOUCHSTART;
    int f = b->fingers_.For(t.identifier, down);
    if (f < 0) continue;
    Vector2 p = b->ToPicture(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
    b->lastPos_[f] = p;
    if (down) {
      b->events_.Push(Kind::Down, f, p);
    } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
      b->events_.Push(Kind::Move, f, p);
    } else {
      b->fingers_.Release(t.identifier);
      b->events_.Push(Kind::Up, f, p);
    }
  }
  // Taken: the page neither scrolls nor zooms, and no mouse events are made up from touches.
  return EM_TRUE;
}

EM_BOOL WebBackend::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  auto* b = static_cast<WebBackend*>(self);
  if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  Vector2 p =
      b->ToPicture(static_cast<double>(e->clientX) - b->originX_, static_cast<double>(e->clientY) - b->originY_);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (!b->fingers_.PressMouse()) return EM_FALSE;
      b->lastPos_[0] = p;
      b->events_.Push(Kind::Down, 0, p);
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      if (!b->fingers_.MouseDown()) return EM_FALSE;
      b->lastPos_[0] = p;
      b->events_.Push(Kind::Move, 0, p);
      return EM_FALSE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (!b->fingers_.MouseDown()) return EM_FALSE;
      b->fingers_.ReleaseMouse();
      b->lastPos_[0] = p;
      b->events_.Push(Kind::Up, 0, p);
      return EM_FALSE;  // the click goes on: it is what lets the page start its sound
    default:
      return EM_FALSE;
  }
}

EM_BOOL WebBackend::OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
  auto* b = static_cast<WebBackend*>(self);
  if (b->hidden_ || b->covered_) return EM_FALSE;  // the game is paused: the key is not its own
  std::string code = e->code;
  KeyCode key;
  if (code == "Space")
    key = KeyCode::Space;
  else if (code == "Escape" || code == "BrowserBack")
    key = KeyCode::Escape;
  else
    return EM_FALSE;
  if (e->repeat) return EM_TRUE;
  b->keys_.push_back({key, type == EMSCRIPTEN_EVENT_KEYDOWN});
  return EM_TRUE;  // the space key does not scroll the page
}

void WebBackend::Sleep(bool hidden, bool covered) {
  const bool was = hidden_ || covered_;
  hidden_ = hidden;
  covered_ = covered;
  const bool now = hidden_ || covered_;
  if (was == now) return;
  if (now) {
    ReleaseAll();
    keys_.clear();
  } else {
    lastFrame_ = 0.0;  // the next frame is a frame's length on, not the time asleep
  }
  if (engine_) engine_->SetPaused(now);
}

EM_BOOL WebBackend::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
  // The pause is sent at once: a hidden tab gets no more frames to send it in.
  auto* b = static_cast<WebBackend*>(self);
  b->Sleep(e->hidden, b->covered_);
  return EM_FALSE;
}

EM_BOOL WebBackend::OnBlur(int, const EmscriptenFocusEvent*, void* self) {
  static_cast<WebBackend*>(self)->ReleaseAll();
  return EM_FALSE;
}

void WebBackend::PollInput(InputState& input) {
  UpdateSize();
  events_.Deliver(input);
  for (const KeyEvent& k : keys_) k.down ? input.KeyDown(k.key) : input.KeyUp(k.key);
  keys_.clear();
}

double WebBackend::FrameDelta(double target) {
  double now = emscripten_get_now() / 1000.0;
  if (lastFrame_ == 0.0) {
    lastFrame_ = fpsStart_ = now;
    return target > 0.0 ? target : 1.0 / 60.0;
  }
  double dt = now - lastFrame_;
  lastFrame_ = now;
  ++fpsFrames_;
  if (now - fpsStart_ >= 1.0) {
    stats_.framesPerSecond = fpsFrames_ / (now - fpsStart_);
    fpsStart_ = now;
    fpsFrames_ = 0;
  }
  scaler_.FrameTook(dt);
  // The browser paces the frames; a long gap (a hidden tab, a busy page) must not
  // throw the game forward.
  return ClampFrameTime(dt);
}

void WebBackend::Present(Engine&) {
  emscripten_webgl_make_context_current(context_);
  builder_.Build(dw_, dh_, lists_);
  // A scaled scene and the UI are drawn straight into the canvas (which has no
  // depth buffer for an unscaled scene): a software renderer is spared a copy of
  // every pixel.
  renderer_->Draw(lists_, atlas_, /*intoWindow=*/true, scaler_.scale(), {0, 0, dw_, dh_});
  renderer_->Present(dw_, dh_, 0, 0);
  stats_.width = dw_;
  stats_.height = dh_;
  stats_.sceneScale = scaler_.scale();
  stats_.sceneWidth = renderer_->sceneWidth();
  stats_.sceneHeight = renderer_->sceneHeight();
  if (!presented_) {
    presented_ = true;
    ringfall_first_frame();
  }
}

void BrowserFrame(void* arg) {
  auto* engine = static_cast<Engine*>(arg);
  if (engine->QuitRequested()) {
    emscripten_cancel_main_loop();
    return;
  }
  auto* web = dynamic_cast<WebBackend*>(&engine->backend());
  if (web && !web->Awake()) return;
  engine->Tick();
}

}  // namespace

void FingerEvents::Deliver(InputState& input) {
  uint64_t released = 0;  // fingers 0..63 that went up in this delivery
  while (!events_.empty()) {
    const Event& e = events_.front();
    const uint64_t bit = e.finger >= 0 && e.finger < 64 ? uint64_t{1} << e.finger : 0;
    if (e.kind == Kind::Down && (released & bit)) break;  // the next frame's
    switch (e.kind) {
      case Kind::Down:
        input.FingerDown(e.finger, e.pos);
        break;
      case Kind::Move:
        input.FingerMove(e.finger, e.pos);
        break;
      case Kind::Up:
        input.FingerUp(e.finger, e.pos);
        released |= bit;
        break;
    }
    events_.pop_front();
  }
}

SafeInsets SafeInsetsInPixels(const SafeInsets& css, double cssW, double cssH, int dw, int dh) {
  const double kx = cssW > 0.0 ? static_cast<double>(dw) / cssW : 1.0;
  const double ky = cssH > 0.0 ? static_cast<double>(dh) / cssH : 1.0;
  auto px = [](float v, double k) { return static_cast<float>(std::round(std::max(0.0, static_cast<double>(v)) * k)); };
  return {px(css.top, ky), px(css.right, kx), px(css.bottom, ky), px(css.left, kx)};
}

int FingerNumbers::For(long touch, bool allocate) {
  for (int i = 0; i < count_; ++i)
    if (touches_[i].touch == touch) return touches_[i].finger;
  if (!allocate || count_ == kMax) return -1;
  for (int candidate = 0;; ++candidate) {
    bool taken = candidate == 0 && mouseDown_;
    for (int i = 0; i < count_; ++i) taken = taken || touches_[i].finger == candidate;
    if (!taken) {
      touches_[count_++] = {touch, candidate};
      return candidate;
    }
  }
}

void FingerNumbers::Release(long touch) {
  for (int i = 0; i < count_; ++i)
    if (touches_[i].touch == touch) {
      touches_[i] = touches_[--count_];
      return;
    }
}

bool FingerNumbers::PressMouse() {
  if (mouseDown_) return false;
  for (int i = 0; i < count_; ++i)
    if (touches_[i].finger == 0) return false;
  mouseDown_ = true;
  return true;
}

std::unique_ptr<Backend> MakeWebBackend(const WebOptions& options, std::string* error) {
  auto b = std::make_unique<WebBackend>(options);
  std::string why;
  if (!b->Open(why)) {
    if (error) *error = why;
    return nullptr;
  }
  return b;
}

void RunInBrowser(Engine& engine) { emscripten_set_main_loop_arg(BrowserFrame, &engine, 0, EM_FALSE); }

bool GetWebStats(const Backend& backend, WebStats& stats) {
  auto* b = dynamic_cast<const WebBackend*>(&backend);
  stats = b ? b->stats() : WebStats{};
  return b != nullptr;
}

}  // namespace ringfall::platform
