// The local ad network's card: drawing one picture of a skin's turning ball, done
// the first time that picture shows (at most one per frame).
#include <benchmark/benchmark.h>

#include "content/AdCreatives.h"
#include "content/SkinCatalogue.h"

using namespace ringfall;

namespace {

void BM_DrawBallFrame(benchmark::State& state) {
  auto skins = content::LoadSkinTable();
  if (!skins || skins->empty()) {
    state.SkipWithError("no skin table");
    return;
  }
  const auto& look = (*skins)[static_cast<size_t>(state.range(0)) % skins->size()].look;
  for (auto _ : state) {
    auto sprite = content::DrawBallFrame(look, 3, content::AdCard::kTurnFrames, content::AdCard::kBallPixels);
    benchmark::DoNotOptimize(sprite.get());
  }
  state.SetLabel((*skins)[static_cast<size_t>(state.range(0)) % skins->size()].skin.id);
}
BENCHMARK(BM_DrawBallFrame)->DenseRange(0, 20, 4)->Unit(benchmark::kMillisecond);

}  // namespace
