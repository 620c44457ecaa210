#pragma once
// Small video clips for tests: each frame one flat colour, so a decoded
// picture can be checked against the colour it was made with.
#include <filesystem>
#include <string>
#include <vector>

#include <chrono>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/math/Math.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoPlayer.h"

namespace ringfall::testing {

// `colours` in turn, `framesEach` frames of each, at `fps`.
inline bool MakeColourClip(const std::filesystem::path& file, const std::vector<platform::Color>& colours,
                           int framesEach = 5, int fps = 10, int size = 64) {
  platform::ClipSpec spec;
  spec.width = spec.height = size;
  spec.fps = fps;
  spec.frames = framesEach * static_cast<int>(colours.size());
  std::string error;
  return platform::WriteClip(
      file, spec,
      [&](int i, std::vector<uint8_t>& px) {
        const platform::Color& c = colours[static_cast<size_t>(i / framesEach)];
        for (size_t p = 0; p < px.size(); p += 4) {
          px[p] = static_cast<uint8_t>(c.r * 255.f);
          px[p + 1] = static_cast<uint8_t>(c.g * 255.f);
          px[p + 2] = static_cast<uint8_t>(c.b * 255.f);
          px[p + 3] = 255;
        }
      },
      &error);
}

// Close enough for flat colours through the 4:2:0 encoding.
inline bool NearColour(platform::Color a, platform::Color b, float tolerance = 0.08f) {
  return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance && std::abs(a.b - b.b) < tolerance;
}

// Steps `frames` frames of a playing video, each one only once the decoding
// thread has the pictures it needs ready (headless frames run far faster than
// real time, and a player that runs out of pictures holds the one it shows).
inline void StepWithVideo(platform::Engine& engine, const platform::VideoPlayer& player, int frames) {
  auto& queue = platform::MainThreadQueue::Of(engine);
  for (int i = 0; i < frames; ++i) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (player.queuedFrames() < 2 && queue.Pending() == 0 && !player.decodeFinished() &&
           std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    engine.Tick();
  }
}

}  // namespace ringfall::testing
