// One frame of play while the ball smashes through rings: the ball, the spin,
// the input, the broken pieces flying under physics, the effects.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "content/GameplayScene.h"
#include "core/Ball.h"
#include "core/Fragment.h"
#include "core/Gameplay.h"
#include "core/Layer.h"
#include "levelgen/Level.h"
#include "platform/core/Engine.h"
#include "platform/log/Debug.h"
#include "player/Profile.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {
void StartSmashingLevel(Engine& engine) {
  engine.LoadSceneAsync("Gameplay", LoadSceneMode::Single);
  engine.RunFrames(2);
  Level* level = Gameplay::Instance()->GetLevel();
  for (auto& ring : level->Layers)
    for (auto& f : ring->Fragments()) f->SetType(FragmentType::Glass);
  engine.input().FingerDown(0, {540, 900});
  engine.RunFrames(30);  // well into the smash, pieces in the air
}
}  // namespace

static void BM_PlayFrameWhileSmashing(benchmark::State& state) {
  Debug::SetConsoleLevel(LogLevel::Error);
  auto dir = std::filesystem::temp_directory_path() / "ringfall-bench-play";
  EngineOptions opt;
  opt.seed = 21;
  opt.dataDir = dir;
  Engine engine(opt);
  content::RegisterGameContent(engine);
  Profile::Instance()->SetLevel(21);
  StartSmashingLevel(engine);
  for (auto _ : state) {
    Gameplay* g = Gameplay::Instance();
    if (!g->IsPlaying() || g->GetLevel()->Layers.size() < 20) {
      state.PauseTiming();
      engine.input().FingerUp(0, {540, 900});
      engine.Tick();
      Profile::Instance()->SetLevel(21);
      StartSmashingLevel(engine);
      state.ResumeTiming();
    }
    engine.Tick();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlayFrameWhileSmashing)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
