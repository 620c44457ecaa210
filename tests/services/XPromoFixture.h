/*
 * Sets up an engine run in which the cross-promotion finds its data in two places: resources
 * registered before the run, and a local HTTP server whose answers the test scripts. Requests are
 * handled off the test's thread, so the route table, the request log and the set of held paths are
 * shared under one mutex. A test fills the routes, starts the run, steps the engine until the
 * manager's state moves on, then looks at the list, the request counts or the cached files.
 */
#pragma once
// A headless run with the cross-promotion switched on: an embedded catalogue of
// the test's own, clips made on the fly, the video-player resource, and a
// loopback server for the downloaded catalogue and videos.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Config.h"
#include "platform/core/MainThreadQueue.h"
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
  // Arguments are pasted in unescaped, so a quote or backslash in one breaks the JSON. With no
  // package, id "embedded" gives "com.test.embedded"; the store address uses that form even when a
  // package is passed.
  return R"({"id":")" + id + R"(","packageName":")" + (package.empty() ? "com.test." + id : package) +
         R"(","storeUrl":"https://play.google.com/store/apps/details?id=com.test.)" + id + R"(","file":")" + file +
         R"(","url":")" + url + R"(","title":"TITLE )" + id + R"(","incentiveText":"TRY )" + id + R"(","version":)" +
         std::to_string(version) + R"(,"priority":)" + std::to_string(priority) + "}";
}
inline std::string XPromoCatalogue(const std::vector<std::string>& items) {
  std::string s = R"({"items":[)";
  // The comma goes before each item but the first: two items a and b give {"items":[a,b]}, and an
  // empty list still gives a valid empty array.
  for (size_t i = 0; i < items.size(); ++i) s += (i ? "," : "") + items[i];
  return s + "]}";
}

class XPromoTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Device state is static and outlives a test, so it is reset here and again in TearDown.
    platform::Device::ResetLaunchState();
    platform::Device::SetInstalledApps(std::vector<std::string>{});
    ASSERT_TRUE(MakeColourClip(dir.path() / "clip.mp4", {{1, 0, 0, 1}, {0, 0, 1, 1}}));
    clipBytes = *platform::Files::ReadText(dir.path() / "clip.mp4");
    // Started last, once the clip exists; a failed clip leaves the pointer null, which TearDown
    // tolerates.
    server = std::make_unique<LoopbackServer>([this](httplib::Server& s) {
      s.Get(R"(/(.*))", [this](const httplib::Request& q, httplib::Response& r) {
        std::string body;
        bool hold = false;
        {
          // Only the lookup is locked. Waiting with the mutex held would block Serve and Hits for
          // as long as the address is held.
          std::lock_guard<std::mutex> lock(m);
          hold = held.count(q.path) != 0;
        }
        // A held address answers once the test lets it go (or after 10 s).
        for (int i = 0; hold && !released && i < 2000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        {
          // Logged after the wait, so a held request is not counted until it is let go. The route
          // is also looked up now, so a body served during the wait is the one sent. Unknown paths
          // are counted too, before their 404.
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
  }
  void TearDown() override {
    // Must come before the server goes, or a handler still waiting could run on for its full 2000
    // x 5 ms.
    released = true;
    // Members are destroyed in reverse order, so the mutex and maps declared after the server
    // would die before it; ending it here keeps handlers off them.
    server.reset();
    EngineTest::TearDown();
    platform::Device::ResetLaunchState();
  }
  // The run's resources and switch.
  void PrepareRun() override {
    auto& res = engine->resources();
    // The catalogue text is copied at this point: a test that wants another one must set
    // `embedded` before the run is prepared.
    res.Add<platform::TextAsset>(MiniXPromoManager::MINI_XPROMO_EMBEDED_CONFIG_FILE,
                                 std::make_shared<platform::TextAsset>(platform::TextAsset{"embedded", embedded}));
    // The last part of this key matches the file name in the default embedded item.
    res.Add<platform::VideoClip>("XPromo/Mini/embedded.mp4",
                                 std::make_shared<platform::VideoClip>(dir.path() / "clip.mp4"));
    res.RegisterTemplate(MiniXPromoManager::VIDEO_PLAYER_RESOURCE, [] {
      auto* o = platform::CreateObject("Player");
      o->AddComponent<platform::VideoPlayer>();
      return o;
    });
    Config::Instance()->SwitchOnMiniXPromoForStudio(true);
  }
  // The path needs its leading slash, as in the request. Serving it again replaces the body for
  // later answers.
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
    // Ended does not mean found: any state other than Finding stops the stepping.
    return TickUntil(*engine, [&] { return Manager().state != MiniXPromoManager::State::Finding; });
  }
  // Waits for the preparation without letting game time run ahead of the decoding
  // thread (a loaded machine must not turn it into a time-out): a frame only when
  // the thread has handed something over or the player has its answer.
  bool PreparedInTime() {
    // Real time, not game time, since frames may stand still while the decoder works.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto& queue = platform::MainThreadQueue::Of(*engine);
    // Preparation must already have begun; in any other state the loop is skipped and the result
    // is read at once.
    while (Manager().videoState == MiniXPromoManager::VideoState::Preparing) {
      if (std::chrono::steady_clock::now() > end) return false;
      platform::VideoPlayer* player = Manager().VideoPlayer();
      bool reported = player && (player->isPrepared() || player->failed());
      if (!reported && queue.Pending() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      engine->Tick();
    }
    // Leaving Preparing may also mean failure, so the manager is asked for the outcome.
    return Manager().VideoPrepared();
  }
  std::vector<std::string> Ids() {
    std::vector<std::string> out;
    // No list yet gives an empty result rather than a crash; otherwise the list's own order is
    // kept.
    if (Manager().xpromoList)
      for (auto& i : Manager().xpromoList->items) out.push_back(i->id);
    return out;
  }
  std::string Cache(const std::string& name) const { return (dir.path() / "MiniXPromo" / name).string(); }

  std::string embedded = XPromoCatalogue({XPromoItem("embedded", "embedded.mp4", "", 1, 1)});
  std::string clipBytes;
  std::unique_ptr<LoopbackServer> server;
  // Guards routes, hits and held; a test that changes held while requests may arrive must lock it
  // too.
  std::mutex m;
  std::map<std::string, std::string> routes;
  std::vector<std::string> hits;
  std::set<std::string> held;
  // Read by waiting handlers without the mutex, hence atomic. One flag frees every held path, and
  // nothing here sets it back.
  std::atomic<bool> released{false};
};

}  // namespace ringfall::testing
