// Building and breaking towers: the cost of a level start and of one smashed ring.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "content/Tower.h"
#include "foundation/Config.h"
#include "levelgen/ColorManager.h"
#include "levelgen/Layer.h"
#include "levelgen/Level.h"
#include "levelgen/LevelSelection.h"
#include "levelgen/ShapeManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {

struct World {
  std::unique_ptr<Engine> engine;
  LevelSelection selection;
  Shape shape;
  GameObject* gameplay = nullptr;

  World(int segments) {
    EngineOptions o;
    o.seed = 99;
    o.dataDir = std::filesystem::temp_directory_path() / "ringfall-bench-tower";
    engine = std::make_unique<Engine>(o);
    content::RegisterTower(engine->resources());
    gameplay = CreateObject("Gameplay");
    // In the game the ball's shards keep the physics world alive for the whole scene.
    CreateObject("BallShard", gameplay->transform())->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* colors = CreateObject("ColorManager", gameplay->transform())->AddComponent<ColorManager>();
    content::ApplyColorThemes(*colors);
    selection = content::TowerPatterns();
    auto frag = [&](const char* prefix) {
      GameObject* t = Resources::Load<GameObject>(std::string("Fragments/") + prefix + std::to_string(segments));
      return Ref<Fragment>(t->GetComponent<Fragment>());
    };
    if (segments == 15)
      shape = Shape(15, {frag("Bevel")});
    else if (segments > 0)
      shape = Shape(segments, {frag("Slab"), frag("Bevel")});
  }
  // Segments 0: a random shape of the authored catalogue, as at a level start.
  const Shape& NextShape(int segments) {
    if (segments == 0) shape = ShapeManager::Instance()->RandomShape();
    return shape;
  }

  Level* Build(int levelNumber, int segments = -1) {
    Level* level = selection.RandomLevel(levelNumber, segments < 0 ? shape : NextShape(segments));
    level->transform()->SetParent(gameplay->transform(), false);
    level->Init();
    // Bring the physics bodies of the active window into the simulation now.
    PhysicsWorld::Current()->Sync();
    return level;
  }
  void Clear(Level* level) {
    Destroy(level->gameObject());
    engine->Tick();
  }
  // Broken rings go under a garbage object, as in the game; this drops them all at once.
  GameObject* garbage = nullptr;
  void NewGarbage() {
    if (garbage) Destroy(garbage);
    garbage = CreateObject("Garbage", gameplay->transform());
  }
};

void BM_RandomLevelAndInit(benchmark::State& state) {
  const int segments = static_cast<int>(state.range(0));
  World w(segments);
  int rings = 0;
  for (auto _ : state) {
    Level* level = w.Build(21, segments);
    rings = static_cast<int>(level->Layers.size());
    state.PauseTiming();
    w.Clear(level);
    state.ResumeTiming();
  }
  state.counters["rings"] = rings;
}
// 0: a random authored shape each time (8 to 15 segments); 12: the most common count; 15: the largest.
BENCHMARK(BM_RandomLevelAndInit)->Arg(0)->Arg(12)->Arg(15)->Unit(benchmark::kMillisecond);

void BM_BreakTopLayer(benchmark::State& state) {
  World w(static_cast<int>(state.range(0)));
  const bool sync = state.range(1) != 0;
  w.NewGarbage();
  Level* level = w.Build(21);
  for (auto _ : state) {
    if (level->Layers.size() <= 1) {
      state.PauseTiming();
      w.NewGarbage();
      w.Clear(level);
      level = w.Build(21);
      state.ResumeTiming();
    }
    level->BreakTopLayer(w.garbage->transform(), nullptr);
    if (sync) PhysicsWorld::Current()->Sync();
  }
}
BENCHMARK(BM_BreakTopLayer)->Args({12, 0})->Args({12, 1})->Args({15, 0})->Unit(benchmark::kMicrosecond);

}  // namespace
