// Drawing one frame of a tower-sized scene (40 rings of 12 fragments under level
// and pattern objects, a ball with a trail, fire particles, the backdrop, labels
// and a gauge): the CPU side alone, building the draw lists with no OpenGL
// involved, and the whole frame drawn offscreen at 540x960 by whatever OpenGL
// the machine has (Mesa's software renderer on a server), waiting for the picture.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/backend/sdl/detail/DrawLists.h"
#include "platform/backend/sdl/detail/TextAtlas.h"
#include "platform/core/Engine.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/effects/TrailRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace ringfall::platform;

namespace {

// An annular sector: 30 degrees of a ring between radii 1 and 2, one unit high.
std::shared_ptr<Mesh> Sector() {
  auto mesh = std::make_shared<Mesh>("sector");
  std::vector<Vector3> v;
  std::vector<int> t;
  const int steps = 8;
  for (int i = 0; i <= steps; ++i) {
    float a = 30.f * Mathf::Deg2Rad * static_cast<float>(i) / steps;
    for (float r : {1.f, 2.f})
      for (float y : {-0.5f, 0.5f}) v.push_back({std::cos(a) * r, y, std::sin(a) * r});
  }
  for (int i = 0; i < steps; ++i) {
    int a = i * 4, b = a + 4;
    const int quads[4][4] = {
        {a + 1, b + 1, b + 3, a + 3}, {a, a + 2, b + 2, b}, {a + 2, a + 3, b + 3, b + 2}, {a, b, b + 1, a + 1}};
    for (auto& q : quads) t.insert(t.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  }
  mesh->SetVertices(v);
  mesh->SetTriangles(t);
  mesh->RecalculateNormals();
  return mesh;
}

class Scene {
 public:
  // With a backend the scene is drawn by it, its title outlined as the game's are.
  explicit Scene(std::unique_ptr<Backend> backend = nullptr)
      : drawn_(backend != nullptr), engine_(Options(drawn_), std::move(backend)) {
    const bool drawn = drawn_;
    Engine& e = engine_;
    auto glass = std::make_shared<Material>("Custom/Glass", Color{0.2f, 0.8f, 0.9f, 1});
    auto obstacle = std::make_shared<Material>("Custom/Obstacle", Color{0.1f, 0.1f, 0.1f, 1});
    auto sector = Sector();
    GameObject* level = e.CreateObject("Level");
    for (int p = 0; p < 4; ++p) {
      GameObject* pattern = e.CreateObject("Pattern", level->transform());
      for (int r = 0; r < 10; ++r) {
        GameObject* ring = e.CreateObject("Ring", pattern->transform());
        ring->transform()->SetLocalPosition({0, 0.9f * static_cast<float>(p * 10 + r), 0});
        ring->transform()->SetLocalEulerAngles({0, 4.5f * static_cast<float>(r), 0});
        for (int f = 0; f < 12; ++f) {
          GameObject* frag = e.CreateObject("Fragment", ring->transform());
          frag->SetLayer(8);
          frag->transform()->SetLocalEulerAngles({0, 30.f * static_cast<float>(f), 0});
          frag->transform()->SetLocalScale({1, 0.4f, 1});
          frag->AddComponent<MeshFilter>(sector);
          auto* mr = frag->AddComponent<MeshRenderer>(f == 0 ? obstacle : glass);
          if (f != 0) mr->material();  // a private copy, as recoloured fragments have
        }
      }
    }
    GameObject* cam = e.CreateObject("Camera");
    auto* c = cam->AddComponent<Camera>();
    c->cullingMask = 1u << 8;
    c->clearFlags = CameraClearFlags::Depth;
    cam->transform()->SetPosition({0, 40, -9});
    cam->transform()->SetEulerAngles({35, 0, 0});
    GameObject* bgCam = e.CreateObject("Background camera");
    auto* bc = bgCam->AddComponent<Camera>();
    bc->orthographic = true;
    bc->depth = -1;
    bc->cullingMask = 1u << 9;
    GameObject* bg = e.CreateObject("Gradient", bgCam->transform());
    bg->SetLayer(9);
    auto quad = std::make_shared<Mesh>();
    quad->SetVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
    quad->SetTriangles({0, 3, 2, 0, 2, 1});
    bg->AddComponent<MeshFilter>(quad);
    bg->AddComponent<MeshRenderer>(std::make_shared<Material>("Custom/GradientBackground"));
    bg->transform()->SetLocalPosition({0, 0, 100});
    bg->transform()->SetLocalScale({5.6f, 10, 1});

    GameObject* ball = e.CreateObject("Ball");
    ball->SetLayer(8);
    ball->transform()->SetPosition({0, 37, -1.5f});
    auto* trail = ball->AddComponent<TrailRenderer>();
    trail->SetTime(0.4f);
    auto* fire = ball->AddComponent<ParticleSystem>();
    fire->main.simulationSpace = ParticleSimulationSpace::World;
    fire->emission.rateOverTime = 120;
    GameObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    for (const char* label : {"LEVEL 12", "1250"}) {
      GameObject* o = e.CreateObject(label, canvas->transform());
      o->AddComponent<RectTransform>()->Place({0.5f, 1}, {0.5f, 1}, {0, -100}, {800, 200});
      auto* t = o->AddComponent<Text>();
      t->SetText(label);
      t->SetFontSize(100);
      t->SetAlignment(TextAnchor::MiddleCenter);
      if (drawn) t->SetOutline({0.06f, 0.06f, 0.1f, 0.85f}, 7.f);
    }
    GameObject* gauge = e.CreateObject("Gauge", canvas->transform());
    gauge->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {160, 160});
    auto* img = gauge->AddComponent<Image>();
    img->SetType(ImageType::Filled);
    img->SetFillAmount(0.6f);
    std::string error;
    atlas_.Init(error);
    // Move the ball so the trail and the fire have something to draw.
    for (int i = 0; i < 30; ++i) {
      ball->transform()->SetPosition({0, 37.f - 0.1f * static_cast<float>(i), -1.5f});
      e.Tick();
    }
  }
  void Build(detail::FrameLists& out) { builder_.Build(540, 960, out); }
  Engine& engine() { return engine_; }

 private:
  static EngineOptions Options(bool drawn) {
    EngineOptions o;
    o.seed = 1;
    o.screenWidth = 540;
    o.screenHeight = 960;
    o.headless = !drawn;
    return o;
  }
  bool drawn_;
  Engine engine_;
  detail::TextAtlas atlas_;
  detail::DrawListBuilder builder_{atlas_};
};

void BM_BuildDrawLists(benchmark::State& state) {
  Scene scene;
  detail::FrameLists lists;
  for (auto _ : state) {
    scene.Build(lists);
    benchmark::DoNotOptimize(lists.instances.data());
  }
  state.counters["instances"] = lists.instancesDrawn;
  state.counters["draws"] = static_cast<double>(lists.draws.size() + lists.batches.size());
}
BENCHMARK(BM_BuildDrawLists)->Unit(benchmark::kMicrosecond);

// The time is the backend's own figure for a frame: building the lists,
// drawing and waiting for the finished picture (not the scene's tick).
void BM_DrawFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlOptions o;
  o.width = 540;
  o.height = 960;
  o.hidden = true;
  o.fixedFrameTime = 1.0 / 60.0;
  o.renderScale = 1.f;
  std::string error;
  std::unique_ptr<Backend> backend = MakeSdlBackend(o, &error);
  if (!backend) {
    state.SkipWithError(("no OpenGL: " + error).c_str());
    return;
  }
  SetMeasureDrawing(*backend, true);
  Scene scene(std::move(backend));
  RenderStats stats;
  for (auto _ : state) {
    scene.engine().Tick();
    GetRenderStats(scene.engine().backend(), stats);
    state.SetIterationTime(stats.drawMs / 1000.0);
  }
  state.counters["draw calls"] = stats.drawCalls;
  state.SetLabel(stats.glVersion);
}
BENCHMARK(BM_DrawFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
