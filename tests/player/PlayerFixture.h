#pragma once
// A headless engine on a throw-away data folder, restartable on the same folder,
// with a small known skin catalogue registered as "ShopData".
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/io/Files.h"
#include "player/ShopData.h"

namespace ringfall::test {

inline BallSkin Skin(std::string id, int order, int price = 0, int levelToUnlock = 0) {
  BallSkin s;
  s.id = id;
  s.order = order;
  s.price = price;
  s.levelToUnlock = levelToUnlock;
  s.image = id;
  s.ballAsset = "Balls/" + id;
  s.material = id;
  s.color = {0.5f, 0.5f, 0.5f, 1.f};
  return s;
}

// Authored out of order; sorted it reads starter, coins50, lvl5, video, lvl10.
inline std::vector<BallSkin> TestCatalogue() {
  return {Skin("starter", 1), Skin("lvl5", 3, 0, 5), Skin("coins50", 2, 50), Skin("video", 4, -1),
          Skin("lvl10", 5, 0, 10)};
}

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("ringfall-player-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    Restart();
  }
  void TearDown() override {
    platform::Files::SetFaultHook(nullptr);
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // A new run of the game on the same data folder; the old engine goes first.
  void Restart() {
    engine.reset();
    platform::EngineOptions opt;
    opt.seed = 77;
    opt.dataDir = dir;
    engine = std::make_unique<platform::Engine>(opt);
    RegisterCatalogue();
  }
  // Registers `catalogue` as the "ShopData" template of the running engine.
  virtual void RegisterCatalogue() {
    engine->resources().RegisterTemplate("ShopData", [skins = catalogue] {
      auto* root = platform::CreateObject("ShopData");
      root->AddComponent<ShopData>()->ballSkins = skins;
      return root;
    });
  }
  void Frames(int n) { engine->RunFrames(n); }

  std::filesystem::path SaveFile() const { return dir / "save.dat"; }
  std::optional<std::string> SaveText() const { return platform::Files::ReadText(SaveFile()); }
  void WriteSaveText(const std::string& text) const { ASSERT_TRUE(platform::Files::WriteText(SaveFile(), text)); }

  std::vector<BallSkin> catalogue = TestCatalogue();
  std::filesystem::path dir;
  std::unique_ptr<platform::Engine> engine;
};

}  // namespace ringfall::test
