#pragma once
// A headless engine on a fresh data folder, stepped frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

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

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }
  void TearDown() override { engine.reset(); }

  // A new run of the game on the same data folder (the old engine goes first).
  void Restart(uint32_t seed = 1234) {
    engine.reset();
    auto backend = std::make_unique<platform::HeadlessBackend>(1.0 / 60.0);
    script = backend.get();
    platform::EngineOptions opt;
    opt.seed = seed;
    opt.dataDir = dir.path();
    engine = std::make_unique<platform::Engine>(opt, std::move(backend));
  }
  void Frames(int n) { engine->RunFrames(n); }

  TempDir dir;
  std::unique_ptr<platform::Engine> engine;
  platform::HeadlessBackend* script = nullptr;  // scripted input, frame numbers from 0
};

}  // namespace ringfall::testing
