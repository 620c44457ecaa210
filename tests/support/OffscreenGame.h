#pragma once
// The tests' harness, top layer: the game of support/BootedGame.h drawn in a
// hidden window through SDL's offscreen driver (EGL and a software renderer: no
// display needed, and the same picture with a display or without one), at the
// fixed frame time of headless runs unless the test says otherwise.
//
// The window opens when the test starts a run (Restart, StartBoot or Boot), so
// that it can choose the window's size and safe area first. With
// RINGFALL_RENDER_OUT set to a folder, every Shot is also written there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/backend/sdl/SdlBackend.h"
#include "support/BootedGame.h"

namespace ringfall::testing {

class OffscreenTest : public BootedGameTest {
 protected:
  OffscreenTest() {
    window.hidden = true;
    window.fixedFrameTime = 1.0 / 60.0;
  }
  void SetUp() override {}

  std::unique_ptr<platform::Backend> MakeBackend(platform::EngineOptions& options) override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto backend = platform::MakeSdlBackend(window, &error);
    if (!backend) {
      ADD_FAILURE() << "no offscreen window: " << error;
      return nullptr;
    }
    options.headless = false;
    return backend;
  }

  // The picture drawn last; written to RINGFALL_RENDER_OUT/`file` when that is set.
  platform::Picture Shot(const std::string& file) {
    if (const char* out = std::getenv("RINGFALL_RENDER_OUT"))
      platform::SaveScreenshot(engine->backend(), std::filesystem::path(out) / file);
    return platform::ReadPicture(engine->backend());
  }

  // The window of the runs started from now on: its size in pixels, its safe
  // area, its drawing settings (hidden, unless a test shows it).
  platform::SdlOptions window;
};

}  // namespace ringfall::testing
