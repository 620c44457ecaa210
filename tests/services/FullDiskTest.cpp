// A full disk, with the services and the profile of a run: the save comes first.
// On a small disk the analytics stop short of the room they leave free, so every
// won level is saved; when something else fills the disk the logs give their room
// to the save; and when no room can be had the player is told once, and the save
// is written at the first chance after there is room again.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/io/Files.h"
#include "platform/log/Debug.h"
#include "player/Profile.h"
#include "services/Analytics.h"
#include "services/ServicesFixture.h"
#include "services/SmallDisk.h"
#include "services/Toast.h"

namespace ringfall::testing {
namespace {

using platform::LogCapture;
using platform::LogLevel;

class FullDisk : public ServicesTest {
 protected:
  void Start() {
    StartServices(FastOptions());
    ASSERT_TRUE(WaitForConfigs());
    profile = Profile::Instance();
    ASSERT_NE(profile, nullptr);
  }
  // A won level as the analytics and the profile see it.
  void WinLevel() {
    const std::string n = std::to_string(profile->Level());
    Analytics::Instance()->LogEvent("level_" + n + "_start");
    Analytics::Instance()->LogEvent("level_complete", "level", n);
    profile->AdvanceLevel();
    Frames(1);
  }
  std::optional<int> SavedLevel() const {
    auto text = platform::Files::ReadText(dir.path() / "save.dat");
    auto record = text ? Profile::OpenSaveText(*text, Profile::PASSPHASE) : std::nullopt;
    return record ? std::optional<int>(record->level) : std::nullopt;
  }
  // Takes what is left of the disk with a file of another program.
  void FillTheRest(const SmallDisk& disk) {
    const uint64_t used = disk.Used();
    std::ofstream(dir.path() / "filler.bin", std::ios::binary) << std::string(disk.capacity - used, 'f');
  }
  static bool ToastShows(const std::string& text) {
    services::Toast* t = services::Toast::Current();
    return t && t->Showing() && t->Message() == text;
  }
  Profile* profile = nullptr;
};

TEST_F(FullDisk, OnASmallDiskEveryWonLevelIsSavedAndTheAnalyticsStopShort) {
  // The logs' reserve and 64 KiB more: a few hundred events fill that.
  SmallDisk disk(dir.path(), (1u << 20) + (64u << 10));
  LogCapture log;
  Start();
  for (int won = 1; won <= 300; ++won) {
    WinLevel();
    ASSERT_EQ(SavedLevel(), profile->Level()) << "after " << won << " won levels";
  }
  EXPECT_GE(log.Count(LogLevel::Warning, "is nearly full"), 1) << "the analytics stopped short";
  EXPECT_EQ(log.Count(LogLevel::Warning, "Progress cannot be written"), 0);
  EXPECT_EQ(services::Toast::Current(), nullptr) << "nothing to tell the player";
}

TEST_F(FullDisk, WhenSomethingElseFillsTheDiskTheLogsGiveTheirRoomToTheSave) {
  SmallDisk disk(dir.path(), 8u << 20);
  Start();
  for (int i = 0; i < 60; ++i) WinLevel();
  ASSERT_GT(std::filesystem::file_size(services::ServiceHost::AnalyticsFolder(*engine) / "primary.jsonl"), 8u << 10);
  FillTheRest(disk);
  LogCapture log;
  WinLevel();
  EXPECT_EQ(SavedLevel(), profile->Level()) << "saved in the same frame";
  EXPECT_FALSE(profile->SaveOwed());
  EXPECT_GE(log.Count(LogLevel::Warning, "gives up its file"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Progress cannot be written"), 0);
  EXPECT_EQ(services::Toast::Current(), nullptr);
}

TEST_F(FullDisk, WithNoRoomToBeHadThePlayerIsToldOnceAndTheSaveIsWrittenWhenThereIsRoom) {
  SmallDisk disk(dir.path(), 8u << 20);
  Start();
  WinLevel();
  const int kept = profile->Level();
  ASSERT_EQ(SavedLevel(), kept);
  LogCapture log;
  disk.capacity = 0;  // not even the save that is there fits
  WinLevel();
  EXPECT_TRUE(ToastShows(Profile::NO_ROOM_MESSAGE));
  EXPECT_TRUE(profile->SaveOwed());
  WinLevel();
  Frames(240);  // tried again every second meanwhile
  EXPECT_FALSE(ToastShows(Profile::NO_ROOM_MESSAGE)) << "it has faded";
  WinLevel();
  Frames(120);
  EXPECT_FALSE(ToastShows(Profile::NO_ROOM_MESSAGE)) << "told once a run";
  EXPECT_EQ(log.Count(LogLevel::Warning, "Progress cannot be written"), 1);
  EXPECT_EQ(SavedLevel(), kept) << "the last save stays whole";

  // The player frees some room; nothing changes in the game meanwhile.
  disk.capacity = 8u << 20;
  Frames(static_cast<int>(Profile::kRetryDelay * 60) + 1);
  EXPECT_EQ(SavedLevel(), profile->Level());
  EXPECT_FALSE(profile->SaveOwed());
}

}  // namespace
}  // namespace ringfall::testing
