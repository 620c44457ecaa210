#pragma once
// A headless engine for one test, on a data folder of its own that goes with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/core/Engine.h"

namespace ringfall::testing {

class HeadlessEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { NewRun(1234); }
  void TearDown() override {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  // A fresh run of the engine with `seed` (the old run goes first).
  void NewRun(uint32_t seed, double frameTime = 1.0 / 60.0) {
    engine.reset();
    if (dataDir_.empty()) {
      std::random_device rd;
      dataDir_ =
          std::filesystem::temp_directory_path() / ("ringfall-tower-" + std::to_string(rd()) + std::to_string(rd()));
    }
    platform::EngineOptions opt;
    opt.seed = seed;
    opt.dataDir = dataDir_;
    opt.fixedFrameTime = frameTime;
    engine = std::make_unique<platform::Engine>(opt);
  }
  void Frames(int n) { engine->RunFrames(n); }

  std::unique_ptr<platform::Engine> engine;

 private:
  std::filesystem::path dataDir_;
};

}  // namespace ringfall::testing
