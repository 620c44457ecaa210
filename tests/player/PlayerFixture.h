#pragma once
// A headless engine on a throw-away data folder, restartable on the same folder,
// with a small known skin catalogue registered as "ShopData".
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/io/Files.h"
#include "player/ShopData.h"
#include "support/EngineFixture.h"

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

class PlayerTest : public ringfall::testing::EngineTest {
 protected:
  PlayerTest() { seed = 77; }
  void TearDown() override {
    platform::Files::SetFaultHook(nullptr);
    EngineTest::TearDown();
  }

  void PrepareRun() override { RegisterCatalogue(); }
  // Registers `catalogue` as the "ShopData" template of the running engine.
  virtual void RegisterCatalogue() {
    engine->resources().RegisterTemplate("ShopData", [skins = catalogue] {
      auto* root = platform::CreateObject("ShopData");
      root->AddComponent<ShopData>()->ballSkins = skins;
      return root;
    });
  }
  std::filesystem::path SaveFile() const { return dir.path() / "save.dat"; }
  std::optional<std::string> SaveText() const { return platform::Files::ReadText(SaveFile()); }
  void WriteSaveText(const std::string& text) const { ASSERT_TRUE(platform::Files::WriteText(SaveFile(), text)); }

  std::vector<BallSkin> catalogue = TestCatalogue();
};

}  // namespace ringfall::test
