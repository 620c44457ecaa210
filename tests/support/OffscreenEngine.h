#pragma once
// An engine drawing into a hidden window through SDL's offscreen driver (no
// display needed), at the fixed frame time of headless runs, on `dataDir`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/Engine.h"

namespace ringfall::testing {

inline std::unique_ptr<platform::Engine> MakeOffscreenEngine(const std::filesystem::path& dataDir, uint32_t seed = 0) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  platform::SdlOptions o;
  o.hidden = true;
  o.fixedFrameTime = 1.0 / 60.0;
  std::string error;
  auto backend = platform::MakeSdlBackend(o, &error);
  EXPECT_NE(backend, nullptr) << error;
  if (!backend) return nullptr;
  platform::EngineOptions eo;
  eo.seed = seed;
  eo.dataDir = dataDir;
  eo.headless = false;
  return std::make_unique<platform::Engine>(eo, std::move(backend));
}

}  // namespace ringfall::testing
