// Engine hot paths: copying a tower-sized template, and the frame tick cost of
// inactive objects (which must be nothing).
#include <benchmark/benchmark.h>

#include <string>

#include "ScratchFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/log/Debug.h"

using namespace ringfall::platform;

namespace {
// An engine on a data folder of its own, removed after the engine has gone: a
// benchmark never takes the player's folder or its lock.
class ScratchEngine {
 public:
  ScratchEngine() : engine_(EngineOptions{.seed = 1, .dataDir = dir_.path}) {}
  Engine& operator*() { return engine_; }
  Engine* operator->() { return &engine_; }

 private:
  ringfall::bench::ScratchFolder dir_{"engine"};  // made before the engine, removed after it
  Engine engine_;
};

// A minimal per-frame load: it turns at 90 degrees a second whatever the frame rate, so a frame of
// 0.1 s adds 9.
class Spinner : public MonoBehaviour {
  RF_COMPONENT(Spinner)
 public:
  float angle = 0;
  void Update() override { angle += 90.f * Time::deltaTime(); }
};

class Tag : public Component {
  RF_COMPONENT(Tag)
 public:
  int type = 0;
  Ref<Transform> owner;
  // Hands the reference to the remapper, so that a copied fragment can point at its copied ring
  // instead of the template's.
  void RemapReferences(const Remapper& r) override { r(owner); }
};

// 150 rings of 16 fragments, each fragment with a couple of components.
GameObject* BuildTower() {
  GameObject* root = CreateObject("Tower");
  for (int ring = 0; ring < 150; ++ring) {
    GameObject* r = CreateObject("Layer", root->transform());
    r->AddComponent<Spinner>();
    for (int f = 0; f < 15; ++f) {
      GameObject* frag = CreateObject("Fragment", r->transform());
      // Steps of 22.5 degrees run from 0 to 315, which leaves the last sixteenth of the circle
      // open.
      frag->transform()->SetLocalEulerAngles({0, f * 22.5f, 0});
      auto* t = frag->AddComponent<Tag>();
      t->type = f % 3;
      t->owner = r->transform();
      // Disabled spinners still have to be copied, but only the ring's own spinner is enabled.
      frag->AddComponent<Spinner>()->SetEnabled(false);
    }
  }
  return root;
}
}  // namespace

static void BM_InstantiateTowerTemplate(benchmark::State& state) {
  ScratchEngine engine;
  engine->resources().RegisterTemplate("Tower", BuildTower);
  GameObject* tmpl = Resources::Load<GameObject>("Tower");
  size_t objects = 0;
  for (auto _ : state) {
    GameObject* copy = Instantiate(tmpl);
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    objects = engine->ObjectCount();
    Destroy(copy);
    engine->Tick();
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_InstantiateTowerTemplate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// range(0): total objects; 300 of them are active.
static void BM_TickWithInactiveObjects(benchmark::State& state) {
  ScratchEngine engine;
  const int total = static_cast<int>(state.range(0));
  for (int i = 0; i < total; ++i) {
    GameObject* o = CreateObject("o");
    o->AddComponent<Spinner>();
    if (i >= 300) o->SetActive(false);
  }
  engine->RunFrames(2);
  for (auto _ : state) engine->Tick();
}
BENCHMARK(BM_TickWithInactiveObjects)
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
