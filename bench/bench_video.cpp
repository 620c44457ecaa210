// Cost of the cross-promotion's video per frame: decoding one picture and
// converting it to RGBA (the player's worker thread), and showing a decoded
// picture in the texture (the main thread's share), for the embedded clips'
// size and for a picture as large as the popup.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/ui/Texture2D.h"
#include "platform/video/VideoDecoder.h"

namespace {

using namespace ringfall::platform;

// A moving gradient with a bouncing disc: busy enough that every frame is coded.
std::filesystem::path Clip(int w, int h) {
  std::random_device rd;
  auto file = std::filesystem::temp_directory_path() /
              ("ringfall-bench-" + std::to_string(w) + "x" + std::to_string(h) + "-" + std::to_string(rd()) + ".mp4");
  ClipSpec spec;
  spec.width = w;
  spec.height = h;
  spec.fps = 20;
  spec.frames = 60;
  WriteClip(file, spec, [&](int i, std::vector<uint8_t>& px) {
    double cx = w * (0.5 + 0.35 * std::sin(i * 0.2)), cy = h * (0.5 + 0.35 * std::cos(i * 0.15));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        bool disc = std::hypot(x - cx, y - cy) < h * 0.12;
        p[0] = disc ? 255 : static_cast<uint8_t>((x + i * 3) % 256);
        p[1] = disc ? 255 : static_cast<uint8_t>((y * 2 + i) % 256);
        p[2] = disc ? 255 : static_cast<uint8_t>(128 + 60 * std::sin((x + y + i * 4) * 0.05));
        p[3] = 255;
      }
  });
  return file;
}

void BM_DecodeFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  auto file = Clip(w, h);
  auto decoder = VideoDecoder::Open(file);
  VideoFrame frame;
  int64_t frames = 0;
  for (auto _ : state) {
    if (!decoder->Next(frame)) {
      state.PauseTiming();
      decoder = VideoDecoder::Open(file);
      state.ResumeTiming();
      decoder->Next(frame);
    }
    benchmark::DoNotOptimize(frame.rgba.data());
    ++frames;
  }
  state.SetItemsProcessed(frames);
  std::filesystem::remove(file);
}
BENCHMARK(BM_DecodeFrame)->Args({288, 324})->Args({584, 660})->Unit(benchmark::kMicrosecond);

void BM_ShowFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  auto tex = Texture2D::Create(w, h);
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 99);
  for (auto _ : state) {
    std::memcpy(tex->MutablePixels().data(), rgba.data(), rgba.size());
    tex->Apply();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ShowFrame)->Args({288, 324})->Args({584, 660})->Unit(benchmark::kMicrosecond);

}  // namespace
