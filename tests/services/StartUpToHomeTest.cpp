// The whole start-up, from the boot scene to the home screen over a running
// level, against a loopback server and without one: whatever the network does,
// the player reaches home with the splash gone.
#include <gtest/gtest.h>

#include <fstream>

#include "content/GameplayScene.h"
#include "content/ShellScenes.h"
#include "core/Gameplay.h"
#include "foundation/Config.h"
#include "services/ServiceHost.h"
#include "shell/GameManager.h"
#include "shell/SceneManager.h"
#include "support/EngineFixture.h"
#include "support/LoopbackServer.h"

namespace ringfall::testing {
namespace {

using namespace platform;

class StartUpToHome : public EngineTest {
 protected:
  // Boots a new run on the same data folder; true once home is shown over a
  // level in play and the splash is gone.
  bool Boot(const std::string& remote, bool available = true) {
    Restart();
    services::ServiceOptions o;
    o.remoteConfig = remote;
    o.analyticsUrl.clear();
    o.servicesAvailable = available;
    o.fetchTimeout = 0.5f;
    services::Configure(*engine, o);
    content::RegisterGameContent(*engine);
    content::LoadBootScene(*engine);
    return TickUntil(*engine, [] {
      SceneManager* m = SceneManager::Instance();
      Gameplay* g = Gameplay::Instance();
      SceneBase* home = m ? m->GetLoadedScene(SceneID::Home) : nullptr;
      return home && g && g->IsPlaying() && !m->SplashShown() && !m->Busy();
    });
  }
  bool PrimarySaw(const std::string& text) {
    std::ifstream in(services::ServiceHost::AnalyticsFolder(*engine) / "primary.jsonl");
    for (std::string line; std::getline(in, line);)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(StartUpToHome, RemoteValuesLandAndHomeIsShown) {
  LoopbackServer server([](httplib::Server& s) {
    s.Get("/config", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(R"({"new_level_design":true,"jump_low":0.25,"games_for_rating":4294967306})", "application/json");
    });
  });
  ASSERT_TRUE(Boot(server.Url("/config")));
  Config* c = Config::Instance();
  EXPECT_TRUE(c->NewLevelDesign);
  EXPECT_FLOAT_EQ(c->JumpHeightLow, 0.25f);
  EXPECT_EQ(c->GamesForRating(), 10) << "narrowed to its low 32 bits";
  EXPECT_TRUE(GameManager::ServicesReady);
  Frames(2);
  EXPECT_TRUE(PrimarySaw(R"("level_design":"new")"));
  // The gameplay screen lies below home.
  ASSERT_EQ(SceneManager::Instance()->VisibleScenes().size(), 2u);
  EXPECT_EQ(SceneManager::Instance()->VisibleScenes()[0]->id, SceneID::Gameplay);

  // A later start without the network plays with the values kept from this one.
  ASSERT_TRUE(Boot(RefusedUrl("/config")));
  EXPECT_TRUE(Config::Instance()->NewLevelDesign);
}

TEST_F(StartUpToHome, EveryFailureStillReachesHome) {
  SilentListener silent;
  struct Case {
    const char* what;
    std::string remote;
    bool available;
    float jumpLow;  // what play runs with
  };
  const Case cases[] = {
      {"connection refused", RefusedUrl("/config"), true, 0.18f},
      {"a server that never answers", silent.Url("/config"), true, 0.18f},
      {"no address at all", "", true, 0.18f},
      {"the services unavailable", "", false, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(services::ServiceHost::RemoteConfigCache(*engine));
    ASSERT_TRUE(Boot(c.remote, c.available));
    EXPECT_FLOAT_EQ(Config::Instance()->JumpHeightLow, c.jumpLow);
    EXPECT_FALSE(Config::Instance()->NewLevelDesign);
  }
}

}  // namespace
}  // namespace ringfall::testing
