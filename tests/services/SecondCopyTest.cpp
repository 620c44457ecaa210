// A second copy of the game on a data folder that another copy holds plays
// without saving: it writes nothing there at all. Not the kept remote values,
// not the logs (nor their folder), not the cross-promotion's catalogue or
// videos, however its run goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "foundation/Config.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/log/Debug.h"
#include "player/Profile.h"
#include "services/Analytics.h"
#include "services/MiniXPromoManager.h"
#include "services/ServicesFixture.h"
#include "services/XPromoFixture.h"
#include "support/OtherCopy.h"

namespace ringfall::testing {
namespace {

namespace fs = std::filesystem;
using platform::Files;

// Everything under `dir`: each file with its bytes, each folder and link marked.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = fs::relative(it->path(), dir).string();
    if (it->is_symlink())
      out[name] = "<link>";
    else if (it->is_directory())
      out[name] = "<folder>";
    else
      out[name] = Files::ReadText(it->path()).value_or("<unreadable>");
  }
  return out;
}

TEST_F(ServicesTest, ASecondCopyWritesNothingInTheDataFolder) {
  std::mutex m;
  std::string document = R"({"jump_low": 0.25})";
  LoopbackServer server([&](httplib::Server& s) {
    s.Get("/config.json", [&](const httplib::Request&, httplib::Response& r) {
      std::lock_guard<std::mutex> lock(m);
      r.set_content(document, "application/json");
    });
  });
  auto o = FastOptions();
  o.remoteConfig = server.Url("/config.json");
  o.cacheExpiry = 0;  // every start fetches
  // A run of the copy that keeps the folder: kept values, logs, progress, settings.
  auto play = [&](const std::string& event, int coins) {
    ASSERT_TRUE(WaitForConfigs());
    Analytics::Instance()->LogEvent(event);
    Profile::Instance()->SetCoinAmount(coins);
    platform::PlayerPrefs::SetInt("PlayCount", coins);
    Frames(60);
  };
  StartServices(o);
  play("first_copy", 5);
  ASSERT_TRUE(Files::Exists(services::ServiceHost::RemoteConfigCache(*engine)));
  engine.reset();

  platform::LogCapture log;
  OtherCopy holder(dir.path());
  ASSERT_TRUE(holder.Locked());
  {
    std::lock_guard<std::mutex> lock(m);
    document = R"({"jump_low": 0.5})";
  }
  auto before = Snapshot(dir.path());
  StartServices(o, true);
  play("second_copy", 9);
  EXPECT_FLOAT_EQ(Config::Instance()->JumpHeightLow, 0.5f) << "it plays with the values it fetched";
  EXPECT_EQ(Profile::Instance()->CoinAmount(), 9);
  EXPECT_EQ(Snapshot(dir.path()), before);

  // Nor does it make the folders it would keep its files in.
  engine.reset();
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path().filename() != ".lock") fs::remove_all(entry.path());
  before = Snapshot(dir.path());
  StartServices(o, true);
  play("second_copy_again", 3);
  EXPECT_EQ(Snapshot(dir.path()), before);
}

using SecondCopyXPromo = XPromoTest;

TEST_F(SecondCopyXPromo, ASecondCopyKeepsTheHoldersCatalogueAndVideosAsTheyAre) {
  // The holder cached a catalogue and a video (one that will not play).
  Serve("/catalogue", XPromoCatalogue({XPromoItem("a", "a.mp4", Url("/v/a"), 1, 1)}));
  Serve("/v/a", std::string(5000, '\x13'));
  Manager().Init(Url("/catalogue"), 2);
  ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().state == MiniXPromoManager::State::Found; }));
  ASSERT_TRUE(Files::Exists(Cache("Config.json")));
  ASSERT_TRUE(Files::Exists(Cache("a.mp4.version")));
  Frames(2);
  engine.reset();

  platform::LogCapture log;
  OtherCopy holder(dir.path());
  ASSERT_TRUE(holder.Locked());
  const auto before = Snapshot(dir.path());
  Restart();
  // A newer catalogue, with an item whose video is not cached yet.
  Serve("/catalogue", XPromoCatalogue({XPromoItem("a", "a.mp4", Url("/v/a"), 1, 1),
                                       XPromoItem("b", "b.mp4", Url("/v/b"), 1, 2)}));
  Serve("/v/b", clipBytes);
  Manager().Init(Url("/catalogue"), 3);
  ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().state == MiniXPromoManager::State::Found; }));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"a", "b"})) << "the downloaded catalogue serves this run";
  ASSERT_EQ(Manager().showableOne->id, "a");
  // Its cached video does not play: this copy leaves it out, and deletes nothing.
  Manager().PrepareVideo();
  ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().videoState == MiniXPromoManager::VideoState::None; }));
  ASSERT_TRUE(Searched());
  EXPECT_EQ(Manager().showableOne, nullptr) << "nothing is downloaded into the holder's cache";
  EXPECT_EQ(Hits("/v/b"), 0);
  Frames(2);
  EXPECT_EQ(Snapshot(dir.path()), before);
}

}  // namespace
}  // namespace ringfall::testing
