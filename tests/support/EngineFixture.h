#pragma once
// The tests' harness, bottom layer: an engine on a fresh data folder, stepped
// frame by frame, restartable on the same folder. The layers above it are
// support/BootedGame.h (the game booted as a player starts it) and
// support/OffscreenGame.h (the same drawn in a hidden window of a given size and
// safe area); a fixture picks the backend of its runs by overriding MakeBackend.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "platform/core/Engine.h"

namespace ringfall::testing {

// A folder under the system temp dir, removed when the test ends.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("ringfall-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Steps `engine` a frame at a time until `done` holds: the frames it took, or -1
// when it still did not hold after `frames` frames or, with `wallSeconds` > 0,
// after that much time on the wall clock. A wait on the clock pauses a
// millisecond between frames, so that the work of other threads goes on.
inline int FramesUntil(platform::Engine& engine, const std::function<bool()>& done, int frames,
                       double wallSeconds = 0.0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
  for (int i = 0;; ++i) {
    if (done()) return i;
    if (i >= frames || (wallSeconds > 0.0 && std::chrono::steady_clock::now() > end)) return -1;
    engine.Tick();
    if (wallSeconds > 0.0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }
  void TearDown() override { engine.reset(); }

  // A new run of the game on the same data folder (the old engine goes first),
  // with the fixture's seed or `runSeed`. Without a backend (MakeBackend said
  // why) `engine` stays empty.
  void Restart() { Restart(seed); }
  void Restart(uint32_t runSeed) {
    engine.reset();
    script = nullptr;
    platform::EngineOptions opt;
    opt.seed = runSeed;
    opt.dataDir = dir.path();
    opt.fixedFrameTime = frameTime;
    auto backend = MakeBackend(opt);
    if (!backend) return;
    engine = std::make_unique<platform::Engine>(opt, std::move(backend));
    PrepareRun();
  }
  // The backend of a new run, which may adjust the run's options: headless by
  // default, with scripted input (`script`) at the fixture's frame time.
  virtual std::unique_ptr<platform::Backend> MakeBackend(platform::EngineOptions& options) {
    auto backend = std::make_unique<platform::HeadlessBackend>(options.fixedFrameTime);
    script = backend.get();
    return backend;
  }
  // What every run of the fixture needs, made again for each new engine (a new
  // run has none of the old one's resources).
  virtual void PrepareRun() {}

  void Frames(int n) { engine->RunFrames(n); }
  // Runs frames until `done` holds, at most `limit` of them; true once it held.
  bool RunUntil(const std::function<bool()>& done, int limit = 600) { return FramesUntil(*engine, done, limit) >= 0; }

  uint32_t seed = 1234;           // of every run that is not given one
  double frameTime = 1.0 / 60.0;  // seconds a headless frame advances the game
  TempDir dir;                    // the data folder
  std::unique_ptr<platform::Engine> engine;
  platform::HeadlessBackend* script = nullptr;  // scripted input, frame numbers from 0
};

}  // namespace ringfall::testing
