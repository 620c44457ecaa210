/*
 * Checks that start-up passes the catalogue address and version from the remote values to the mini
 * cross-promotion manager when the feature is on, and leaves the manager idle when it is off. Both
 * tests start the services, wait for the remote values, then look at what the manager loaded or
 * stored.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/io/KeyValueStore.h"
#include "services/MiniXPromoManager.h"
#include "services/ServicesFixture.h"
#include "services/XPromoFixture.h"

using namespace ringfall;
using ringfall::testing::LoopbackServer;
using ringfall::testing::ServicesTest;
using ringfall::testing::TickUntil;
using ringfall::testing::XPromoCatalogue;
using ringfall::testing::XPromoItem;

namespace {

// With the cross-promotion switched on, start-up loads the catalogue the remote values name.
TEST_F(ServicesTest, StartUpLoadsTheRemoteCatalogueWhenTheCrossPromotionIsOn) {
  const std::string doc = XPromoCatalogue({XPromoItem("remote", "remote.mp4", "http://127.0.0.1:9/v", 1, 1)});
  LoopbackServer server([&](httplib::Server& s) {
    s.Get("/catalogue", [&](const httplib::Request&, httplib::Response& r) { r.set_content(doc, "application/json"); });
  });
  services::ServiceOptions o = FastOptions();
  o.remoteConfig = WriteDocument("remote.json", R"({"mini_xpromo_config_url": ")" + server.Url("/catalogue") +
                                                    R"(", "mini_xpromo_config_version": 4})");
  // Switched on before the services start, because start-up decides whether to load the catalogue.
  Config::Instance()->SwitchOnMiniXPromoForStudio(true);
  StartServices(o);
  ASSERT_TRUE(WaitForConfigs());
  // The catalogue is a second download after the remote values, so it needs its own wait.
  ASSERT_TRUE(TickUntil(
      *engine, [] { return platform::PlayerPrefs::GetInt(MiniXPromoManager::MINI_XPROMO_CONFIG_VERSION, -1) == 4; }));
  ASSERT_TRUE(MiniXPromoManager::Instance()->xpromoList);
  EXPECT_EQ(MiniXPromoManager::Instance()->xpromoList->items.at(0)->id, "remote");
}

TEST_F(ServicesTest, StartUpLeavesTheCatalogueAloneWhenTheCrossPromotionIsOff) {
  if (build::kXPromo) GTEST_SKIP() << "a studio build has the cross-promotion on";
  StartServices(FastOptions());
  ASSERT_TRUE(WaitForConfigs());
  // A few more frames, so that a load started by mistake would have time to show.
  Frames(5);
  EXPECT_EQ(MiniXPromoManager::Instance()->xpromoList, nullptr);
  EXPECT_FALSE(platform::Files::Exists(dir.path() / "MiniXPromo"));
}

}  // namespace
