#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/Engine.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/log/Debug.h"
#include "support/EngineFixture.h"

using namespace ringfall::platform;
using ringfall::testing::EngineTest;
using ringfall::testing::TempDir;

using Storage = EngineTest;

TEST_F(Storage, KeyValueStoreSurvivesARestartOnTheSameFolder) {
  PlayerPrefs::SetInt("PlayCount", 7);
  PlayerPrefs::SetFloat("volume", 0.25f);
  PlayerPrefs::SetString("name", "ring");
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("PlayCount"), 7);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "ring");
  EXPECT_TRUE(PlayerPrefs::HasKey("PlayCount"));
  // A missing key, or a key of another type, reads as the default asked for.
  EXPECT_EQ(PlayerPrefs::GetInt("missing", 3), 3);
  EXPECT_EQ(PlayerPrefs::GetInt("name", 5), 5);
  PlayerPrefs::DeleteKey("PlayCount");
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("PlayCount"));
}

TEST_F(Storage, DamagedStoreStartsEmptyWithOneWarningAndIsReplaced) {
  const char* bad[] = {"", "{not json", "[1,2]", "{\"ints\": 5}", "{\"ints\": {\"a\": \"text\"}}"};
  for (const char* text : bad) {
    engine.reset();
    { std::ofstream(dir.path() / "prefs.json") << text; }
    LogCapture logs;
    Restart();
    EXPECT_EQ(logs.Count(LogLevel::Warning), 1) << text;
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    PlayerPrefs::SetInt("a", 1);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1) << "the next write replaced the bad file";
  }
}

TEST(StorageNoEngine, UnwritableDataFolderWarnsAndTheGameGoesOn) {
  LogCapture logs;
  EngineOptions opt;
  opt.dataDir = "/proc/ringfall-cannot-exist";
  Engine engine(opt);
  PlayerPrefs::SetInt("x", 2);
  EXPECT_EQ(PlayerPrefs::GetInt("x"), 2) << "the value is kept in memory";
  EXPECT_GE(logs.Count(LogLevel::Warning), 2);
  engine.RunFrames(2);
}

TEST(Files, AtomicWriteLeavesTheOldFileOnAnyFailedStep) {
  TempDir dir;
  auto file = dir.path() / "save.dat";
  ASSERT_TRUE(Files::WriteText(file, "old"));
  for (FileStep step :
       {FileStep::Open, FileStep::Write, FileStep::Flush, FileStep::Sync, FileStep::Close, FileStep::Rename}) {
    Files::SetFaultHook([step](FileStep s, const std::filesystem::path&) { return s == step; });
    EXPECT_FALSE(Files::WriteText(file, "new contents"));
    Files::SetFaultHook(nullptr);
    EXPECT_EQ(Files::ReadText(file).value_or("?"), "old") << static_cast<int>(step);
    EXPECT_FALSE(Files::Exists(dir.path() / "save.dat.tmp"));
  }
  ASSERT_TRUE(Files::WriteText(file, "new"));
  EXPECT_EQ(*Files::ReadText(file), "new");
  EXPECT_TRUE(Files::Delete(file));
  EXPECT_FALSE(Files::ReadText(file).has_value());
}

TEST(Files, DataFolderFollowsTheOptionThenXdgThenHome) {
  TempDir dir;
  EXPECT_EQ(ResolveDataFolder(dir.path() / "x"), dir.path() / "x");
  EXPECT_TRUE(Files::IsDirectory(dir.path() / "x"));
  std::string oldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  EXPECT_EQ(DefaultDataFolder(), dir.path() / "ringfall");
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(DefaultDataFolder(), std::filesystem::path("/home/player/.local/share/ringfall"));
  if (!oldXdg.empty()) setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
}
