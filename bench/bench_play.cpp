// One frame of play while the ball smashes through rings: the ball, the spin,
// the input, the broken pieces flying under physics, the effects.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "content/GameContent.h"
#include "core/Ball.h"
#include "core/Gameplay.h"
#include "levelgen/Fragment.h"
#include "levelgen/Layer.h"
#include "levelgen/Level.h"
#include "platform/core/Engine.h"
#include "platform/log/Debug.h"
#include "platform/ui/EventSystem.h"
#include "player/Profile.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {
// False when the level does not start playing.
bool StartSmashingLevel(Engine& engine) {
  engine.LoadSceneAsync("Gameplay", LoadSceneMode::Single);
  for (int i = 0; i < 120 && !(Gameplay::Instance() && Gameplay::Instance()->IsPlaying()); ++i) engine.RunFrames(1);
  if (!Gameplay::Instance() || !Gameplay::Instance()->IsPlaying()) return false;
  Level* level = Gameplay::Instance()->GetLevel();
  for (auto& ring : level->Layers)
    for (auto& f : ring->Fragments()) f->SetType(FragmentType::Glass);
  engine.input().FingerDown(0, {540, 900});
  engine.RunFrames(30);  // well into the smash, pieces in the air
  return true;
}
}  // namespace

// A fresh engine on the gameplay scene at level 21, smashing: a won level leads to
// the shell's screens, so every new smash starts from a new engine.
std::unique_ptr<Engine> StartSmashing(const std::filesystem::path& dir) {
  EngineOptions opt;
  opt.seed = 21;
  opt.dataDir = dir;
  auto engine = std::make_unique<Engine>(opt);
  content::RegisterGameContent(*engine);
  // The event system lives in the boot scene, which the benchmark leaves out.
  GameObject* events = engine->CreateObject("EventSystem");
  events->AddComponent<EventSystem>();
  engine->DontDestroyOnLoad(events);
  Profile::Instance()->SetLevel(21);
  if (!StartSmashingLevel(*engine)) return nullptr;
  return engine;
}

static void BM_PlayFrameWhileSmashing(benchmark::State& state) {
  Debug::SetConsoleLevel(LogLevel::Error);
  auto dir = std::filesystem::temp_directory_path() / "ringfall-bench-play";
  std::unique_ptr<Engine> engine = StartSmashing(dir);
  for (auto _ : state) {
    Gameplay* g = engine ? Gameplay::Instance() : nullptr;
    if (!g || !g->IsPlaying() || g->GetLevel()->Layers.size() < 20) {
      state.PauseTiming();
      engine.reset();
      engine = StartSmashing(dir);
      state.ResumeTiming();
      if (!engine) {
        state.SkipWithError("the gameplay scene does not start a level");
        break;
      }
    }
    engine->Tick();
  }
  engine.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlayFrameWhileSmashing)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
