// The screens' pictures the build paints ahead: reading one (what the game does
// while it plays) against painting it (what the game did before, in the frame that
// first showed it). A read that found no file would paint: it is reported as an error.
#include <benchmark/benchmark.h>

#include "content/AdCreatives.h"
#include "content/Icons.h"
#include "content/Pictures.h"
#include "content/SkinCatalogue.h"
#include "content/SkinPictures.h"
#include "platform/ui/Texture2D.h"

using namespace ringfall;

namespace {

const content::SkinEntry* FirstSkin() {
  static auto skins = content::LoadSkinTable();
  return skins && !skins->empty() ? &skins->front() : nullptr;
}

// False (and the benchmark stopped) when the picture had to be painted.
bool ReadOnce(benchmark::State& state, const std::string& name, int size) {
  bool painted = false;
  auto tex = content::LoadOrPaint(name, size, [&] {
    painted = true;
    return platform::Texture2D::Create(size, size);
  });
  benchmark::DoNotOptimize(tex.get());
  if (painted) state.SkipWithError("the build's picture is missing");
  return !painted;
}

void Read(benchmark::State& state, const std::string& name, int size) {
  for (auto _ : state)
    if (!ReadOnce(state, name, size)) return;
}

void BM_ReadSkinPicture(benchmark::State& state) {
  if (const auto* skin = FirstSkin()) Read(state, content::SkinPictureName(*skin), content::kSkinPictureSize);
}
BENCHMARK(BM_ReadSkinPicture)->Unit(benchmark::kMillisecond);

void BM_PaintSkinPicture(benchmark::State& state) {
  const auto* skin = FirstSkin();
  for (auto _ : state) benchmark::DoNotOptimize(content::PaintSkinPicture(*skin).get());
}
BENCHMARK(BM_PaintSkinPicture)->Unit(benchmark::kMillisecond);

void BM_ReadAdTurnFrame(benchmark::State& state) {
  if (const auto* skin = FirstSkin())
    Read(state, content::AdCard::TurnFrameName(*skin, 3), content::AdCard::kBallPixels);
}
BENCHMARK(BM_ReadAdTurnFrame)->Unit(benchmark::kMillisecond);

void BM_ReadShine(benchmark::State& state) { Read(state, content::Icons::kShineName, content::Icons::kShineSize); }
BENCHMARK(BM_ReadShine)->Unit(benchmark::kMillisecond);

void BM_PaintShine(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(content::Icons::PaintShine().get());
}
BENCHMARK(BM_PaintShine)->Unit(benchmark::kMillisecond);

void BM_ReadEveryIcon(benchmark::State& state) {
  for (auto _ : state)
    for (content::Icons::Kind kind : content::Icons::AllKinds())
      if (!ReadOnce(state, content::Icons::PictureName(kind), content::Icons::Size)) return;
}
BENCHMARK(BM_ReadEveryIcon)->Unit(benchmark::kMillisecond);

}  // namespace
