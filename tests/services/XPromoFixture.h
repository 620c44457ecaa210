#pragma once
// A headless run with the cross-promotion switched on: an embedded catalogue of
// the test's own, clips made on the fly, the video-player resource, and a
// loopback server for the downloaded catalogue and videos.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/Config.h"
#include "platform/core/Resources.h"
#include "platform/device/Device.h"
#include "platform/io/Files.h"
#include "platform/scene/GameObject.h"
#include "platform/video/VideoPlayer.h"
#include "services/MiniXPromoManager.h"
#include "support/Clips.h"
#include "support/EngineFixture.h"
#include "support/LoopbackServer.h"

namespace ringfall::testing {

// One catalogue item as JSON.
inline std::string XPromoItem(const std::string& id, const std::string& file, const std::string& url, int version,
                              int priority, const std::string& package = "") {
  return R"({"id":")" + id + R"(","packageName":")" + (package.empty() ? "com.test." + id : package) +
         R"(","storeUrl":"https://play.google.com/store/apps/details?id=com.test.)" + id + R"(","file":")" + file +
         R"(","url":")" + url + R"(","title":"TITLE )" + id + R"(","incentiveText":"TRY )" + id + R"(","version":)" +
         std::to_string(version) + R"(,"priority":)" + std::to_string(priority) + "}";
}
inline std::string XPromoCatalogue(const std::vector<std::string>& items) {
  std::string s = R"({"items":[)";
  for (size_t i = 0; i < items.size(); ++i) s += (i ? "," : "") + items[i];
  return s + "]}";
}

class XPromoTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    platform::Device::ResetLaunchState();
    platform::Device::SetInstalledApps(std::vector<std::string>{});
    ASSERT_TRUE(MakeColourClip(dir.path() / "clip.mp4", {{1, 0, 0, 1}, {0, 0, 1, 1}}));
    clipBytes = *platform::Files::ReadText(dir.path() / "clip.mp4");
    server = std::make_unique<LoopbackServer>([this](httplib::Server& s) {
      s.Get(R"(/(.*))", [this](const httplib::Request& q, httplib::Response& r) {
        std::string body;
        {
          std::lock_guard<std::mutex> lock(m);
          hits.push_back(q.path);
          auto it = routes.find(q.path);
          if (it == routes.end()) {
            r.status = 404;
            return;
          }
          body = it->second;
        }
        r.set_content(body, "application/octet-stream");
      });
    });
    Prepare();
  }
  void TearDown() override {
    server.reset();
    EngineTest::TearDown();
    platform::Device::ResetLaunchState();
  }
  // The run's resources and switch (again after every Restart).
  void Prepare() {
    auto& res = engine->resources();
    res.Add<platform::TextAsset>(MiniXPromoManager::MINI_XPROMO_EMBEDED_CONFIG_FILE,
                                 std::make_shared<platform::TextAsset>(platform::TextAsset{"embedded", embedded}));
    res.Add<platform::VideoClip>("XPromo/Mini/embedded.mp4",
                                 std::make_shared<platform::VideoClip>(dir.path() / "clip.mp4"));
    res.RegisterTemplate(MiniXPromoManager::VIDEO_PLAYER_RESOURCE, [] {
      auto* o = platform::CreateObject("Player");
      o->AddComponent<platform::VideoPlayer>();
      return o;
    });
    Config::Instance()->SwitchOnMiniXPromoForStudio(true);
  }
  void NewRun() {
    Restart();
    Prepare();
  }
  void Serve(const std::string& path, std::string body) {
    std::lock_guard<std::mutex> lock(m);
    routes[path] = std::move(body);
  }
  int Hits(const std::string& path) {
    std::lock_guard<std::mutex> lock(m);
    return static_cast<int>(std::count(hits.begin(), hits.end(), path));
  }
  std::string Url(const std::string& path) const { return server->Url(path); }
  MiniXPromoManager& Manager() { return *MiniXPromoManager::Instance(); }
  // Steps until the search has ended.
  bool Searched() {
    return TickUntil(*engine, [&] { return Manager().state != MiniXPromoManager::State::Finding; });
  }
  std::vector<std::string> Ids() {
    std::vector<std::string> out;
    if (Manager().xpromoList)
      for (auto& i : Manager().xpromoList->items) out.push_back(i->id);
    return out;
  }
  std::string Cache(const std::string& name) const { return (dir.path() / "MiniXPromo" / name).string(); }

  std::string embedded = XPromoCatalogue({XPromoItem("embedded", "embedded.mp4", "", 1, 1)});
  std::string clipBytes;
  std::unique_ptr<LoopbackServer> server;
  std::mutex m;
  std::map<std::string, std::string> routes;
  std::vector<std::string> hits;
};

}  // namespace ringfall::testing
