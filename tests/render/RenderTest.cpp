// The SDL backend drawing a small scene of its own through SDL's offscreen
// driver (EGL and Mesa's software renderer: no display, no GPU), checked pixel
// by pixel; and the window's input mapping, fed with SDL events.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "foundation/Layers.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/effects/TrailRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/OffscreenGame.h"

namespace ringfall::platform {
namespace {

// A box with flat faces, front faces clockwise (the engine's convention).
std::shared_ptr<Mesh> Box(Vector3 size) {
  auto mesh = std::make_shared<Mesh>("box");
  std::vector<Vector3> v;
  std::vector<int> t;
  const Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
  for (int a = 0; a < 3; ++a)
    for (float s : {-1.f, 1.f}) {
      Vector3 n = axes[a] * s;
      Vector3 u = axes[(a + 1) % 3], w = axes[(a + 2) % 3];
      if (Vector3::Dot(Vector3::Cross(u, w), n) < 0) std::swap(u, w);
      Vector3 c = Vector3::Scale(n, size * 0.5f);
      Vector3 hu = Vector3::Scale(u, size * 0.5f), hw = Vector3::Scale(w, size * 0.5f);
      int base = static_cast<int>(v.size());
      v.insert(v.end(), {c - hu - hw, c + hu - hw, c + hu + hw, c - hu + hw});
      t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  mesh->SetVertices(v);
  mesh->SetTriangles(t);
  mesh->RecalculateNormals();
  return mesh;
}

// A sphere of radius 0.5 made of latitude bands, front faces clockwise.
std::shared_ptr<Mesh> Ball(int bands = 16) {
  auto mesh = std::make_shared<Mesh>("ball");
  std::vector<Vector3> v, n;
  std::vector<int> t;
  for (int i = 0; i <= bands; ++i)
    for (int j = 0; j <= bands * 2; ++j) {
      float lat = Mathf::PI * static_cast<float>(i) / static_cast<float>(bands);
      float lon = Mathf::PI * static_cast<float>(j) / static_cast<float>(bands);
      Vector3 d{std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon)};
      v.push_back(d * 0.5f);
      n.push_back(d);
    }
  int row = bands * 2 + 1;
  for (int i = 0; i < bands; ++i)
    for (int j = 0; j < bands * 2; ++j) {
      int a = i * row + j, b = a + row;
      std::array<int, 3> tris[2] = {{a, b, a + 1}, {a + 1, b, b + 1}};
      for (auto& tri : tris) {
        auto at = [&](int k) { return v[static_cast<size_t>(tri[static_cast<size_t>(k)])]; };
        Vector3 face = Vector3::Cross(at(1) - at(0), at(2) - at(0));
        if (Vector3::Dot(face, at(0) + at(1) + at(2)) < 0) std::swap(tri[1], tri[2]);
        t.insert(t.end(), {tri[0], tri[1], tri[2]});
      }
    }
  mesh->SetVertices(v);
  mesh->SetNormals(n);
  mesh->SetTriangles(t);
  return mesh;
}

// The background quad: bottom colour on vertices 0 and 1, top colour on 2 and 3.
std::shared_ptr<Mesh> Gradient(Color bottom, Color top) {
  auto mesh = std::make_shared<Mesh>("gradient");
  mesh->SetVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
  mesh->SetColors({bottom, bottom, top, top});
  mesh->SetTriangles({0, 3, 2, 0, 2, 1});
  return mesh;
}

GameObject* MeshObject(Engine& e, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                       int layer, Vector3 pos, Transform* parent = nullptr) {
  GameObject* o = e.CreateObject(name, parent);
  o->SetLayer(layer);
  o->AddComponent<MeshFilter>(std::move(mesh));
  o->AddComponent<MeshRenderer>(std::move(mat));
  o->transform()->SetLocalPosition(pos);
  return o;
}

const Color kBottom{0.95f, 0.45f, 0.20f, 1.f};
const Color kTop{0.20f, 0.35f, 0.85f, 1.f};
const Color kGlass{0.10f, 0.80f, 0.30f, 1.f};

class RenderTest : public testing::OffscreenTest {
 protected:
  RenderTest() { seed = 42; }
  // A new run in a window of `o`, hidden unless `shown`.
  void Start(SdlOptions o = {}, bool shown = false) {
    o.hidden = !shown;
    o.fixedFrameTime = 1.0 / 60.0;
    window = o;
    Restart();
    ASSERT_NE(engine, nullptr);
  }

  // Two cameras (background gradient behind, the scene in front), five cubes of
  // one mesh in a row, a glossy dark box, a label, a radial gauge, a trail and sparks.
  void BuildScene() {
    Engine& e = *engine;
    GameObject* bgCam = e.CreateObject("Background Camera");
    auto* bc = bgCam->AddComponent<Camera>();
    bc->orthographic = true;
    bc->orthographicSize = 5.f;
    bc->depth = -1;
    bc->cullingMask = Layers::BackgroundMask;
    bc->clearFlags = CameraClearFlags::SolidColor;
    bc->backgroundColor = Color::Black();
    GameObject* bg =
        MeshObject(e, "Gradient", Gradient(kBottom, kTop), std::make_shared<Material>("Custom/GradientBackground"),
                   Layers::Background, {0, 0, 100}, bgCam->transform());
    bg->transform()->SetLocalScale({2.f * 0.5625f * 5.f, 10.f, 0.f});

    GameObject* cam = e.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    auto* mc = cam->AddComponent<Camera>();
    mc->fieldOfView = 60.f;
    mc->clearFlags = CameraClearFlags::Depth;
    mc->cullingMask = Layers::GameplayMask | Layers::DefaultMask;
    cam->transform()->SetPosition({0, 0, -10});

    auto cube = Box({1, 1, 1});
    auto glass = std::make_shared<Material>("Custom/Glass", kGlass);
    for (int i = 0; i < 5; ++i)
      MeshObject(e, "Cube", cube, glass, Layers::Gameplay, {-2.4f + 1.2f * static_cast<float>(i), -2.f, 0});
    MeshObject(e, "Obstacle", Box({2, 1, 1}),
               std::make_shared<Material>("Custom/Obstacle", Color{0.08f, 0.08f, 0.1f, 1}), Layers::Gameplay,
               {0, 1.5f, 0});
    GameObject* ball =
        MeshObject(e, "Ball", Ball(), std::make_shared<Material>("Custom/Ball", Color{1, 0.55f, 0.1f, 1}),
                   Layers::Gameplay, {2.2f, 0.2f, 0});
    ball->transform()->SetLocalScale({1.2f, 1.2f, 1.2f});
    // Drawn by no camera: on the UI layer.
    MeshObject(e, "Hidden", cube, std::make_shared<Material>("Custom/Unlit", Color::Red()), Layers::UI, {0, 0, 0});

    GameObject* fx = e.CreateObject("Sparks");
    fx->SetLayer(Layers::Gameplay);
    fx->transform()->SetPosition({3, 3, 0});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->renderer.blendMode = ParticleBlendMode::Additive;
    ps->main.startSize = 0.4f;
    ps->main.startSpeed = 1.f;
    ps->main.startColor = {1, 0.6f, 0.1f, 1};
    GameObject* comet = e.CreateObject("Comet");
    comet->SetLayer(Layers::Gameplay);
    comet->transform()->SetPosition({-3.f, 3.5f, 0});
    auto* trail = comet->AddComponent<TrailRenderer>();
    trail->SetStartWidth(0.3f);
    trail->SetTime(1.f);
    e.AddEndOfFrameHook([comet, &e] {
      float t = static_cast<float>(e.frameCount()) / 60.f;
      comet->transform()->SetPosition({-3.f + t, 3.5f, 0});
    });

    GameObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* label = e.CreateObject("Level", canvas->transform());
    label->AddComponent<RectTransform>()->Place({0.5f, 1}, {0.5f, 1}, {0, -100}, {900, 200});
    auto* text = label->AddComponent<Text>();
    text->SetText("LEVEL 7");
    text->SetFontSize(120);
    text->SetFontStyle(FontStyle::Bold);
    text->SetAlignment(TextAnchor::MiddleCenter);
    GameObject* gauge = e.CreateObject("Gauge", canvas->transform());
    gauge->AddComponent<RectTransform>()->Place({0.5f, 0}, {0.5f, 0.5f}, {0, 400}, {300, 300});
    auto* img = gauge->AddComponent<Image>();
    img->SetSprite(Sprites::Circle(128));
    img->SetColor({1, 0.85f, 0.1f, 1});
    img->SetType(ImageType::Filled);
    img->SetFillMethod(FillMethod::Radial360);
    img->SetFillOrigin(FillOrigin::Top);
    img->SetFillAmount(0.25f);  // clockwise from the top: the upper-right quarter
  }
};

float Distance(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

TEST_F(RenderTest, DrawsTheSceneWhereItBelongs) {
  SdlOptions antialiased;
  antialiased.msaaSamples = 4;  // the automatic choice is none on a software renderer
  Start(antialiased);
  BuildScene();
  engine->RunFrames(30);
  // RINGFALL_RENDER_OUT=folder keeps the picture for a person to look at.
  Picture p = Shot("render_test_scene.png");
  ASSERT_EQ(p.width, 540);
  ASSERT_EQ(p.height, 960);

  // The background: the top colour at the top, the bottom colour at the bottom, a blend between.
  EXPECT_LT(Distance(p.At(20, 2), kTop), 0.05f);
  EXPECT_LT(Distance(p.At(20, 957), kBottom), 0.05f);
  Color mid = p.At(20, 480);
  EXPECT_LT(Distance(mid, Color::Lerp(kBottom, kTop, 0.5f)), 0.06f);

  // The middle cube (at x 0, y -2 in front of a camera at z -10): lit green, brighter than ambient only.
  // y -2 at distance 9.5 (its front face) is 960/2 + 2 / (9.5 * tan 30) * 480 px down.
  int cubeY = 480 + static_cast<int>(2.f / (9.5f * std::tan(30.f * Mathf::Deg2Rad)) * 480.f);
  Color c = p.At(270, cubeY);
  EXPECT_GT(c.g, c.r + 0.3f) << c.r << " " << c.g << " " << c.b;
  EXPECT_GT(c.g, c.b + 0.2f);
  // The obstacle is dark; the hidden red cube on the UI layer is not drawn.
  int obstacleY = 480 - static_cast<int>(1.5f / (9.5f * std::tan(30.f * Mathf::Deg2Rad)) * 480.f);
  Color o = p.At(270, obstacleY);
  EXPECT_LT(o.r + o.g + o.b, 0.9f);
  Color centre = p.At(270, 480);
  EXPECT_LT(Distance(centre, mid), 0.1f);

  // The label: bright text pixels in its rectangle (top 100..300 on a 1080x1920 canvas, halved).
  int bright = 0;
  for (int y = 50; y < 150; ++y)
    for (int x = 45; x < 495; ++x) {
      Color t = p.At(x, y);
      if (t.r > 0.95f && t.g > 0.95f && t.b > 0.95f) ++bright;
    }
  EXPECT_GT(bright, 800);
  EXPECT_LT(bright, 450 * 100 / 2);

  // The gauge (centre 270, 760, radius 75 px): filled upper right, empty upper left.
  Color filled = p.At(270 + 30, 760 - 30);
  Color empty = p.At(270 - 30, 760 - 30);
  EXPECT_LT(Distance(filled, {1, 0.85f, 0.1f, 1}), 0.05f);
  EXPECT_GT(Distance(empty, {1, 0.85f, 0.1f, 1}), 0.3f);

  RenderStats stats;
  ASSERT_TRUE(GetRenderStats(engine->backend(), stats));
  EXPECT_EQ(stats.instances, 8);  // gradient, five cubes, the obstacle, the ball
  // Background quad, the five cubes in one draw, the obstacle, the ball, sparks, trail, UI.
  EXPECT_LE(stats.drawCalls, 9);
  EXPECT_GE(stats.drawCalls, 4);
}

TEST_F(RenderTest, ScreenshotsAreTheDrawnPicture) {
  Start();
  BuildScene();
  std::filesystem::path png = dir.path() / "shots" / "scene.png";
  std::string error;
  ASSERT_TRUE(RenderFramesToPng(*engine, 10, png, &error)) << error;
  ASSERT_TRUE(std::filesystem::exists(png));
  std::ifstream f(png, std::ios::binary);
  char sig[8] = {};
  f.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_GT(std::filesystem::file_size(png), 5000u);
  // Same seed, same frames: the same picture.
  Picture a = ReadPicture(engine->backend());
  engine.reset();
  Start();
  BuildScene();
  engine->RunFrames(10);
  Picture b = ReadPicture(engine->backend());
  EXPECT_EQ(a.rgba, b.rgba);
}

TEST_F(RenderTest, AShownWindowTakesThePictureDirectlyAndTheSamePicture) {
  SdlOptions small;  // fits on the offscreen driver's screen, so it is not shrunk
  small.width = 360;
  small.height = 640;
  Start(small);
  BuildScene();
  engine->RunFrames(10);
  Picture offscreen = ReadPicture(engine->backend());
  engine.reset();
  Start(small, true);
  BuildScene();
  engine->RunFrames(10);
  RenderStats stats;
  GetRenderStats(engine->backend(), stats);
  if (!stats.intoWindow) GTEST_SKIP() << "this driver's window has no 24-bit depth buffer: the picture is copied";
  Picture direct = ReadPicture(engine->backend());
  ASSERT_EQ(direct.width, offscreen.width);
  ASSERT_EQ(direct.height, offscreen.height);
  // The window's colour buffer blends through another code path of the software
  // renderer: a few values may round the other way, nothing more.
  size_t off = 0;
  int worst = 0;
  for (size_t i = 0; i < direct.rgba.size(); ++i) {
    int d = std::abs(static_cast<int>(direct.rgba[i]) - static_cast<int>(offscreen.rgba[i]));
    off += d != 0;
    worst = std::max(worst, d);
  }
  EXPECT_LE(worst, 1);
  EXPECT_LT(off, direct.rgba.size() / 10000);
}

TEST_F(RenderTest, AScaledSceneIsStretchedOverThePictureAndTheInterfaceStaysSharp) {
  // White pixels of the label: the text drawn at the picture's own pixels keeps
  // its solid strokes; drawn at half size and stretched it would keep few.
  auto labelPixels = [](const Picture& p) {
    int n = 0;
    for (int y = p.height * 5 / 96; y < p.height * 15 / 96; ++y)
      for (int x = p.width / 12; x < p.width * 11 / 12; ++x) {
        Color t = p.At(x, y);
        n += t.r > 0.95f && t.g > 0.95f && t.b > 0.95f;
      }
    return n;
  };
  SdlOptions small;  // fits on the offscreen driver's screen, so a shown window is not shrunk
  small.width = 360;
  small.height = 640;
  Start(small);
  BuildScene();
  engine->RunFrames(10);
  Picture full = ReadPicture(engine->backend());
  struct Case {
    const char* what;
    int samples;
    bool shown;  // a shown window takes the stretched scene and the UI itself
  } cases[] = {{"multisampled, offscreen", 4, false}, {"into the window", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.reset();
    SdlOptions o = small;
    o.renderScale = 0.5f;
    o.msaaSamples = c.samples;
    Start(o, c.shown);
    BuildScene();
    engine->RunFrames(10);
    RenderStats stats;
    ASSERT_TRUE(GetRenderStats(engine->backend(), stats));
    EXPECT_EQ(stats.sceneWidth, stats.width / 2);
    EXPECT_EQ(stats.sceneHeight, stats.height / 2);
    EXPECT_FLOAT_EQ(stats.sceneScale, 0.5f);
    Picture half = ReadPicture(engine->backend());
    ASSERT_EQ(half.width, full.width);
    ASSERT_EQ(half.height, full.height);
    // The scene covers the whole picture, in place: the backdrop's ends, its middle,
    // the cube and the obstacle where the unscaled picture has them.
    int cubeY = full.height / 2 + static_cast<int>(2.f / (9.5f * std::tan(30.f * Mathf::Deg2Rad)) * full.height / 2);
    for (auto [x, y] : {std::pair{20, 4}, {20, full.height - 5}, {full.width - 20, full.height / 2},
                        {full.width / 2, cubeY}, {full.width / 2, full.height / 2 - 60}})
      EXPECT_LT(Distance(half.At(x, y), full.At(x, y)), 0.08f) << x << "," << y;
    int sharp = labelPixels(full);
    EXPECT_GT(labelPixels(half), sharp * 9 / 10) << "of " << sharp;
  }
}

TEST_F(RenderTest, OpenGlEsDrawsTheSamePicture) {
  Start();
  BuildScene();
  engine->RunFrames(10);
  Picture core = ReadPicture(engine->backend());
  RenderStats coreStats;
  GetRenderStats(engine->backend(), coreStats);
  engine.reset();
  SdlOptions o;
  o.preferGles = true;
  Start(o);
  BuildScene();
  engine->RunFrames(10);
  Picture es = ReadPicture(engine->backend());
  RenderStats esStats;
  GetRenderStats(engine->backend(), esStats);
  EXPECT_NE(esStats.glVersion.find("OpenGL ES"), std::string::npos) << esStats.glVersion;
  EXPECT_EQ(coreStats.glVersion.find("OpenGL ES"), std::string::npos) << coreStats.glVersion;
  ASSERT_EQ(core.rgba.size(), es.rgba.size());
  double sum = 0;
  int worst = 0;
  for (size_t i = 0; i < core.rgba.size(); ++i) {
    int d = std::abs(static_cast<int>(core.rgba[i]) - static_cast<int>(es.rgba[i]));
    sum += d;
    worst = std::max(worst, d);
  }
  EXPECT_LT(sum / static_cast<double>(core.rgba.size()), 0.5);
  EXPECT_LT(worst, 40);
}

TEST_F(RenderTest, PictureFillsAWideWindowAndTheSafeAreaReachesTheGame) {
  SdlOptions o;
  o.width = 800;
  o.height = 800;
  o.safeInsets = {40, 10, 20, 30};
  Start(o);
  BuildScene();
  engine->RunFrames(2);
  Picture p = ReadPicture(engine->backend());
  EXPECT_EQ(p.height, 800);
  EXPECT_EQ(p.width, 800);
  EXPECT_EQ(engine->input().screenWidth(), 800);
  EXPECT_EQ(engine->input().screenHeight(), 800);
  EXPECT_EQ(engine->input().safeArea(), (Rect{30, 20, 760, 740}));
  EXPECT_LT(Distance(p.At(400, 2), kTop), 0.06f);
}

TEST_F(RenderTest, MouseTouchesAndKeysBecomeEngineInput) {
  SdlOptions o;
  o.width = 800;  // the picture is the whole window
  o.height = 800;
  Start(o);
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 200;
  push(e);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 77;
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.75f;
  push(f);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_AC_BACK;
  push(k);
  k.key.keysym.sym = SDLK_SPACE;
  push(k);
  engine->Tick();
  InputState& in = engine->input();
  ASSERT_EQ(in.touchCount(), 2);
  const Touch& mouse = in.GetTouch(0);
  EXPECT_EQ(mouse.fingerId, 0);
  EXPECT_NEAR(mouse.position.x, 100.5f, 1.f);
  EXPECT_NEAR(mouse.position.y, 800.f - 200.5f, 1.f);  // from the bottom
  const Touch& touch = in.GetTouch(1);
  EXPECT_EQ(touch.fingerId, 1);  // 0 is the mouse's
  EXPECT_NEAR(touch.position.x, 400.f, 1.f);
  EXPECT_NEAR(touch.position.y, 200.f, 1.f);
  EXPECT_TRUE(in.GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(in.GetKeyDown(KeyCode::Space));

  SDL_Event up{};
  up.type = SDL_MOUSEBUTTONUP;
  up.button.button = SDL_BUTTON_LEFT;
  up.button.x = 120;
  up.button.y = 200;
  push(up);
  SDL_Event fu{};
  fu.type = SDL_FINGERUP;
  fu.tfinger.fingerId = 77;
  fu.tfinger.x = 0.5f;
  fu.tfinger.y = 0.75f;
  push(fu);
  engine->Tick();
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Ended);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  engine->Tick();
  EXPECT_TRUE(engine->QuitRequested());
}

TEST(WindowSize, ParsesWidthByHeight) {
  int w = 0, h = 0;
  EXPECT_TRUE(ParseWindowSize("540x960", w, h));
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);
  EXPECT_TRUE(ParseWindowSize("1080X1920", w, h));
  for (const char* bad : {"540", "x960", "540x", "54ox960", "10x10", "540x960x2", "-540x960", ""})
    EXPECT_FALSE(ParseWindowSize(bad, w, h)) << bad;
}

TEST(SafeInsets, ParsesTopRightBottomLeft) {
  SafeInsets s;
  EXPECT_TRUE(ParseSafeInsets("88,0,68,12", s));
  EXPECT_EQ(s, (SafeInsets{88, 0, 68, 12}));
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "1,,3,4", "-1,0,0,0", "a,0,0,0", "1,2,3,4 ", "5000,0,0,0"})
    EXPECT_FALSE(ParseSafeInsets(bad, s)) << bad;
}

TEST(SafeInsets, LeaveAtLeastAPixelOfTheScreen) {
  InputState in;
  in.SetScreenSize(100, 200);
  in.SetSafeInsets({150, 0, 150, 0});
  Rect r = in.safeArea();
  EXPECT_GE(r.height, 1.f);
  EXPECT_GE(r.y, 0.f);
  EXPECT_LE(r.yMax(), 200.f);
  in.SetSafeInsets({});
  EXPECT_EQ(in.safeArea(), (Rect{0, 0, 100, 200}));
}

}  // namespace
}  // namespace ringfall::platform
