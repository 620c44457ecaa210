// Every file of the data folder in turn, with garbage of every kind in it: the
// game still reaches home, and what the player has earned (the save's level and
// coins, the play count) is still there; a damaged save is kept beside the
// fresh one, and a link planted in place of a file is never written through.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "content/GameContent.h"
#include "content/ShellScenes.h"
#include "foundation/Config.h"
#include "core/Gameplay.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/log/Debug.h"
#include "player/Profile.h"
#include "player/Security.h"
#include "player/Statistics.h"
#include "services/MiniXPromoManager.h"
#include "services/ServiceHost.h"
#include "shell/SceneManager.h"
#include "support/BootedGame.h"
#include "support/Clips.h"
#include "support/WallClock.h"

namespace ringfall::testing {
namespace {

namespace fs = std::filesystem;
using platform::Files;

class DataFolderGarbage : public BootedGameTest {
 protected:
  // A new run on the data folder, to home over a level in play; the
  // cross-promotion is switched on so that its files are read too.
  bool Boot(const std::string& remote) {
    services::ServiceOptions o = QuietOptions();
    o.remoteConfig = remote;
    o.fetchTimeout = 0.5f;
    StartBoot(o);
    bool home = TickUntil(*engine, [this] { return ReachedHome(); });
    Frames(3);  // the first frames' writes
    return home;
  }
  void BeforeBoot() override { Config::Instance()->SwitchOnMiniXPromoForStudio(true); }
  fs::path Data(const std::string& name) const { return dir.path() / name; }
};

// Garbage of one kind written in place of a file whose good text is `good`.
enum class Kind { WrongTypes, Null, Truncated, Huge, Binary, Folder, Link };
const char* Name(Kind k) {
  static const char* names[] = {"wrong types", "null", "truncated", "huge", "binary", "a folder", "a link"};
  return names[static_cast<int>(k)];
}

TEST_F(DataFolderGarbage, EveryFileWithAnyGarbageStillReachesHomeAndKeepsTheProgress) {
  // A played folder: level 7 with 300 coins, ten levels won, every file there.
  const fs::path remoteFile = dir.path() / "remote-values.json";
  ASSERT_TRUE(Files::WriteText(remoteFile, R"({"jump_low":0.25})"));
  ASSERT_TRUE(Files::WriteText(Data("installed-apps.txt"), "com.example.one\n"));
  ASSERT_TRUE(Boot(remoteFile.string()));
  Profile::Instance()->SetLevel(7);
  Profile::Instance()->SetCoinAmount(300);
  for (int i = 0; i < 10; ++i) Statistics::Instance()->CountLevelWon();
  platform::PlayerPrefs::SetInt(MiniXPromoManager::MINI_XPROMO_CONFIG_VERSION, 2);
  Files::CreateDirectories(Data("MiniXPromo"));
  ASSERT_TRUE(Files::WriteText(Data("MiniXPromo/Config.json"),
                               R"({"items":[{"id":"a","packageName":"com.example.a","storeUrl":"https://example.com/a",)"
                               R"("file":"a.mp4","url":"http://127.0.0.1:9/a.mp4","title":"A","incentiveText":"Go",)"
                               R"("version":1,"priority":1}]})"));
  ASSERT_TRUE(MakeColourClip(Data("MiniXPromo/a.mp4"), {platform::Color(1, 0, 0, 1)}));
  ASSERT_TRUE(Files::WriteText(Data("MiniXPromo/a.mp4.version"), "1"));
  Frames(60);  // the app-events sink starts late
  engine.reset();
  // The values kept from a fetch from an address (a local file's are not kept).
  ASSERT_TRUE(Files::WriteText(Data("remote-config.json"),
                               R"({"source":"http://127.0.0.1:9/config","fetched_at":1,"values":{"jump_low":"0.25"}})"));

  const std::vector<std::string> files = {
      "save.dat",           "prefs.json",           "remote-config.json",   "analytics/primary.jsonl",
      "analytics/app-events.jsonl", "installed-apps.txt", "MiniXPromo/Config.json", "MiniXPromo/a.mp4",
      "MiniXPromo/a.mp4.version",   ".lock"};
  std::map<std::string, std::string> good;
  for (const auto& f : files) {
    auto text = Files::ReadText(Data(f));
    ASSERT_TRUE(text) << f << " is there after a run";
    good[f] = *text;
  }
  // Text of the right syntax with every member of the wrong type.
  const std::map<std::string, std::string> wrongTypes = {
      {"save.dat", Security::Encrypt(R"({"nCoins":"300","level":[7],"ballSkins":{"a":1},"ballSkin":null})",
                                     Profile::PASSPHASE)},
      {"prefs.json", R"({"ints":{"PlayCount":"ten","OPTION_SFX":null},"floats":[1],"strings":{"a":{"b":2}}})"},
      {"remote-config.json", R"({"source":null,"fetched_at":"yesterday","values":{"jump_low":0.25}})"},
      {"analytics/primary.jsonl", "[1,2]\n\"text\"\n{\"name\":null}\n"},
      {"analytics/app-events.jsonl", "{\"name\":{\"a\":1}}\n7\n"},
      {"installed-apps.txt", "{\"com.example.one\": true}\n"},
      {"MiniXPromo/Config.json", R"({"items":{"id":"a"},"version":"two"})"},
      {"MiniXPromo/a.mp4", "{\"video\": false}"},
      {"MiniXPromo/a.mp4.version", "two"},
      {".lock", "{\"pid\": \"me\"}"},
  };
  std::mt19937 random(19);
  std::string binary(4096, '\0');
  for (char& c : binary) c = static_cast<char>(random() & 0xff);
  const fs::path outside = dir.path() / "outside.txt";

  for (const auto& f : files) {
    for (Kind kind : {Kind::WrongTypes, Kind::Null, Kind::Truncated, Kind::Huge, Kind::Binary, Kind::Folder,
                      Kind::Link}) {
      SCOPED_TRACE(f + ": " + Name(kind));
      engine.reset();
      // The played folder as it was, then the garbage.
      for (const auto& [name, text] : good) {
        fs::remove_all(Data(name));
        for (int i = 0; i < Files::kSetAsideKept; ++i) fs::remove_all(Files::SetAsideName(Data(name), i));
        ASSERT_TRUE(Files::WriteText(Data(name), text));
      }
      ASSERT_TRUE(Files::WriteText(outside, "outside\n"));
      const fs::path target = Data(f);
      fs::remove(target);
      switch (kind) {
        case Kind::WrongTypes: Files::WriteText(target, wrongTypes.at(f)); break;
        case Kind::Null: Files::WriteText(target, "null"); break;
        case Kind::Truncated: Files::WriteText(target, good[f].substr(0, good[f].size() / 2)); break;
        case Kind::Huge: Files::WriteText(target, std::string(5u << 20, '[')); break;
        case Kind::Binary: Files::WriteText(target, binary); break;
        case Kind::Folder:
          fs::create_directories(target);
          Files::WriteText(target / "inside", "x");
          break;
        case Kind::Link: fs::create_symlink(outside, target); break;
      }
      platform::LogCapture quiet;
      ASSERT_TRUE(Boot("")) << "home is reached";
      EXPECT_EQ(Files::ReadText(outside), "outside\n") << "nothing is written through a link";
      if (f == "save.dat") {
        if (kind != Kind::Folder) {
          EXPECT_TRUE(fs::exists(fs::symlink_status(Files::SetAsideName(target))))
              << "the damaged save is kept beside the fresh one";
        }
      } else {
        EXPECT_EQ(Profile::Instance()->Level(), 7);
        EXPECT_EQ(Profile::Instance()->CoinAmount(), 300);
        if (f != "prefs.json") {
          EXPECT_EQ(Statistics::Instance()->PlayCount(), 10);
        }
      }
      // And the start after this one as well: nothing left behind holds it.
      ASSERT_TRUE(Boot("")) << "home is reached again";
      if (f != "save.dat") {
        EXPECT_EQ(Profile::Instance()->Level(), 7);
      }
    }
  }
}

}  // namespace
}  // namespace ringfall::testing
