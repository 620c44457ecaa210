/*
 * Exercises what reaches the disk, and what must not, when settings and save files meet restarts,
 * damaged files, failing system calls and a second running copy. The store tests go through the
 * engine fixture: values are set, the engine is torn down and started again on the same folder,
 * and the next reads show what was really kept. The file tests call the file functions directly
 * and make chosen steps fail through hooks, which stay in force until they are set back to null.
 * The claim tests hold the folder's lock from another copy to see who may write and who sweeps
 * leftover temporaries.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/log/Debug.h"
#include "support/EngineFixture.h"
#include "support/OtherCopy.h"

using namespace ringfall::platform;
using ringfall::testing::EngineTest;
using ringfall::testing::OtherCopy;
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
  // The second restart shows that the removal itself was stored; without it the check would only
  // see the key gone from memory.
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("PlayCount"));
}

TEST_F(Storage, DamagedStoreStartsEmptyWithOneWarningAndIsReplaced) {
  // Each text fails at a later stage: nothing at all, broken JSON, valid JSON that is no object, a
  // section of the wrong type, and a right section holding a value of the wrong type.
  const char* bad[] = {"", "{not json", "[1,2]", "{\"ints\": 5}", "{\"ints\": {\"a\": \"text\"}}"};
  for (const char* text : bad) {
    // The engine goes before the file is damaged, so nothing it writes while closing can replace
    // the bad text.
    engine.reset();
    { std::ofstream(dir.path() / "prefs.json") << text; }
    LogCapture logs;
    Restart();
    EXPECT_EQ(logs.Count(LogLevel::Warning), 1) << text;
    // In the last case the file does name "a", but with text among the ints, so this also shows
    // that the bad entry is not taken over.
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    PlayerPrefs::SetInt("a", 1);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1) << "the next write replaced the bad file";
  }
}

TEST(StorageNoEngine, UnwritableDataFolderSaysOnceThatProgressIsNotKept) {
  LogCapture logs;
  EngineOptions opt;
  // No folder can be created under /proc, not even by root, so this fails whoever runs the test.
  opt.dataDir = "/proc/ringfall-cannot-exist";
  Engine engine(opt);
  PlayerPrefs::SetInt("x", 2);
  PlayerPrefs::SetInt("x", 3);
  engine.RunFrames(2);
  EXPECT_EQ(PlayerPrefs::GetInt("x"), 3) << "the value is kept in memory";
  EXPECT_FALSE(engine.store().Writable());
  // Two writes and two frames give several chances to complain. The total of one, together with
  // the count by text below, shows that the only warning is the one about progress.
  EXPECT_EQ(logs.Count(LogLevel::Warning), 1);
  EXPECT_EQ(logs.Count(LogLevel::Warning, "progress and settings will not be kept"), 1);
}

TEST(Files, AtomicWriteLeavesTheOldFileOnAnyFailedStep) {
  TempDir dir;
  auto file = dir.path() / "save.dat";
  ASSERT_TRUE(Files::WriteText(file, "old"));
  for (FileStep step :
       {FileStep::Open, FileStep::Write, FileStep::Flush, FileStep::Sync, FileStep::Close, FileStep::Rename}) {
    // Returning true makes that step fail, and the write then reports EIO. One step fails per
    // round, so each has to clean up by itself.
    Files::SetFaultHook([step](FileStep s, const std::filesystem::path&) { return s == step; });
    int error = 0;
    EXPECT_FALSE(Files::WriteText(file, "new contents", &error));
    EXPECT_EQ(error, EIO);
    Files::SetFaultHook(nullptr);
    EXPECT_EQ(Files::ReadText(file).value_or("?"), "old") << static_cast<int>(step);
    EXPECT_EQ(Files::List(dir.path()), std::vector<std::filesystem::path>{file}) << "no temporary left";
  }
  // The same call without a hook succeeds, so the failed rounds left nothing behind that blocks a
  // later write.
  ASSERT_TRUE(Files::WriteText(file, "new"));
  EXPECT_EQ(*Files::ReadText(file), "new");
  EXPECT_TRUE(Files::Delete(file));
  EXPECT_FALSE(Files::ReadText(file).has_value());
}

// The write flushes its own file to the disk before the rename puts it in place,
// and a flush that fails keeps the old file.
TEST(Files, AnAtomicWriteSyncsItsFileBeforeTheRename) {
  TempDir dir;
  const auto file = dir.path() / "save.dat";
  ASSERT_TRUE(Files::WriteText(file, "old"));
  // A rename keeps the inode number, so the file synced under its temporary name can be recognised
  // later as save.dat.
  std::vector<ino_t> synced;
  bool fail = false;
  // What a reader must still find at the final path while the sync runs: "old" during the first
  // write, "new" during the second.
  std::string before = "old";
  Files::SetSyncCall([&](int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0) synced.push_back(st.st_ino);
    EXPECT_EQ(Files::ReadText(file).value_or("?"), before) << "synced before the rename";
    if (fail) {
      errno = EIO;
      return -1;
    }
    return ::fsync(fd);
  });
  ASSERT_TRUE(Files::WriteText(file, "new"));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(synced, std::vector<ino_t>{st.st_ino}) << "one sync, of the file that became save.dat";
  fail = true;
  before = "new";
  int error = 0;
  EXPECT_FALSE(Files::WriteText(file, "newer", &error));
  // The replaced call refers to this test's local variables, so it must be removed before they go
  // out of scope.
  Files::SetSyncCall(nullptr);
  EXPECT_EQ(error, EIO);
  EXPECT_EQ(Files::ReadText(file).value_or("?"), "new");
  EXPECT_EQ(Files::List(dir.path()), std::vector<std::filesystem::path>{file}) << "no temporary left";
}

TEST(Files, DataFolderFollowsTheOptionThenXdgThenHome) {
  TempDir dir;
  EXPECT_EQ(ResolveDataFolder(dir.path() / "x"), dir.path() / "x");
  EXPECT_TRUE(Files::IsDirectory(dir.path() / "x"));
  // Copied into a string, since the pointer getenv returns may not outlive the setenv below.
  std::string oldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  EXPECT_EQ(DefaultDataFolder(), dir.path() / "ringfall");
  // The XDG variable comes first when set, so it has to be gone before the fallback to HOME can
  // show.
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(DefaultDataFolder(), std::filesystem::path("/home/player/.local/share/ringfall"));
  if (!oldXdg.empty()) setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
}

TEST(Files, ReadTellsAMissingFileAFolderATooLargeFileAndAFailedReadApart) {
  TempDir dir;
  ASSERT_TRUE(Files::WriteText(dir.path() / "five", "12345"));
  std::filesystem::create_directories(dir.path() / "folder");
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0644), 0);
  // The limit is inclusive: "five" holds 5 bytes, so a limit of 5 reads it whole, while 4 gives
  // TooLarge with no data rather than the first 4 bytes. A path that runs through a plain file, as
  // "five/below" does, counts as missing.
  const struct {
    const char* name;
    size_t limit;
    bool failRead;
    ReadStatus status;
    const char* data;
  } cases[] = {
      {"five", 5, false, ReadStatus::Ok, "12345"},       {"five", 4, false, ReadStatus::TooLarge, ""},
      {"five", 5, true, ReadStatus::Failed, ""},         {"missing", 5, false, ReadStatus::Missing, ""},
      {"five/below", 5, false, ReadStatus::Missing, ""}, {"folder", 5, false, ReadStatus::NotAFile, ""},
      {"pipe", 5, false, ReadStatus::NotAFile, ""},  // and the open does not wait for a writer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.failRead ? ", failing" : ""));
    Files::SetFaultHook([&](FileStep s, const std::filesystem::path&) { return c.failRead && s == FileStep::Read; });
    FileRead r = Files::Read(dir.path() / c.name, c.limit);
    Files::SetFaultHook(nullptr);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.data, c.data);
    // Only the failing read has its error number checked; in the other cases the value is compared
    // with itself.
    EXPECT_EQ(r.error, c.failRead ? EIO : r.error);
  }
}

TEST(Files, WritesNeverGoThroughALinkAndTwoWritersNeverShareATemporary) {
  TempDir dir;
  const auto file = dir.path() / "save.dat", victim = dir.path() / "victim";
  ASSERT_TRUE(Files::WriteText(victim, "victim"));
  // A link where older builds put their temporary, and the save file itself a link.
  std::filesystem::create_symlink(victim, dir.path() / "save.dat.tmp");
  std::filesystem::create_symlink(victim, file);
  // The write replaces the link with a real file instead of writing through it, which is why the
  // victim keeps its text.
  ASSERT_TRUE(Files::WriteText(file, "first"));
  EXPECT_EQ(Files::ReadText(victim), "victim");
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_EQ(Files::ReadText(file), "first");

  // A second writer starts while the first is between its last byte and its rename.
  bool started = false;
  Files::SetFaultHook([&](FileStep s, const std::filesystem::path&) {
    if (s == FileStep::Sync && !started) {
      // Set before the inner write, because that write reaches its own Sync step and calls this
      // hook again; otherwise the writers would nest without end.
      started = true;
      EXPECT_TRUE(Files::WriteText(file, "second writer"));
    }
    return false;
  });
  // The second writer runs from start to rename inside this call's Sync step, then this call
  // renames over its result. With a shared temporary, this rename would find its file already
  // moved away.
  EXPECT_TRUE(Files::WriteText(file, "third"));
  Files::SetFaultHook(nullptr);
  EXPECT_EQ(Files::ReadText(file), "third") << "each writer renames its own whole file";
  EXPECT_EQ(Files::List(dir.path()).size(), 3u) << "the file, the victim and the planted link; no temporary";
}

TEST(FolderClaim, OneCopyOfTheGameWritesAFolder) {
  TempDir dir;
  const auto leftover = dir.path() / "save.dat.tmp-41-1-5f";
  ASSERT_TRUE(Files::WriteText(leftover, "half a sa"));
  {
    // The other copy's lock and both claims end with this block, so the Take after it can get a
    // new answer.
    OtherCopy other(dir.path());
    ASSERT_TRUE(other.Locked());
    LogCapture logs;
    auto a = FolderClaim::Take(dir.path());
    auto b = FolderClaim::Take(dir.path());
    EXPECT_EQ(a, b) << "claims in one process share one answer";
    EXPECT_EQ(a->access(), FolderClaim::Access::OtherCopy);
    EXPECT_FALSE(a->MayWrite());
    EXPECT_EQ(logs.Count(LogLevel::Warning), 1);
    EXPECT_EQ(logs.Count(LogLevel::Warning, "Another copy of the game"), 1);
    EXPECT_TRUE(Files::Exists(leftover)) << "the other copy may be writing it";
  }
  auto claim = FolderClaim::Take(dir.path());
  EXPECT_EQ(claim->access(), FolderClaim::Access::Sole);
  EXPECT_FALSE(Files::Exists(leftover)) << "the one writer sweeps what a crash left";
  EXPECT_EQ(FolderClaim::Take(dir.path() / "."), claim) << "another spelling of the same folder";
  // This OtherCopy lives only until the end of the statement, so the attempt leaves no lock behind
  // for the checks below.
  EXPECT_FALSE(OtherCopy(dir.path()).Locked()) << "held while a claim lives";
  claim.reset();
  EXPECT_TRUE(OtherCopy(dir.path()).Locked()) << "released with the last claim";
}

// What a kill cut short in the folders inside (the logs, the cross-promotion
// cache) is swept too, one level down; a link is never followed, and only
// temporaries go.
TEST(FolderClaim, TheOneWriterSweepsTheFoldersInsideToo) {
  TempDir dir, outside;
  const std::vector<std::filesystem::path> leftovers = {
      dir.path() / "save.dat.tmp-41-1-5f", dir.path() / "analytics" / "primary.jsonl.tmp-977-3-1a2b",
      dir.path() / "analytics" / "app-events.jsonl.tmp", dir.path() / "MiniXPromo" / "a.mp4.tmp-12-1-ff"};
  // Two whole files without a temporary's name, one temporary two levels down, and one reachable
  // only through the link made below.
  const std::vector<std::filesystem::path> kept = {
      dir.path() / "analytics" / "primary.jsonl", dir.path() / "MiniXPromo" / "a.mp4",
      dir.path() / "analytics" / "deeper" / "b.tmp-1-1-1", outside.path() / "x.tmp-5-5-5"};
  for (const auto& f : leftovers) ASSERT_TRUE(Files::CreateDirectories(f.parent_path()) && Files::WriteText(f, "half"));
  for (const auto& f : kept) ASSERT_TRUE(Files::CreateDirectories(f.parent_path()) && Files::WriteText(f, "whole"));
  // Made before the claim, because the sweep happens inside Take. If the link were followed, the
  // outside temporary would be just one level down and would be deleted.
  std::filesystem::create_directory_symlink(outside.path(), dir.path() / "linked");
  auto claim = FolderClaim::Take(dir.path());
  ASSERT_TRUE(claim->MayWrite());
  for (const auto& f : leftovers) EXPECT_FALSE(Files::Exists(f)) << f;
  for (const auto& f : kept) EXPECT_EQ(Files::ReadText(f), "whole") << f;
}

#if GTEST_HAS_DEATH_TEST
// A folder that cannot be written is said to be so for its own reason, not for
// the answer of the read-only open tried after (which finds no lock file there).
TEST(FolderClaim, AFolderThatRefusesTheLockFileIsSaidToRefuseIt) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  // The block runs in a child process, so giving up root there does not affect later tests. Exit
  // code 3 means the user could not be changed and 4 means a different access was reported; the
  // pattern is matched against what the child writes to stderr.
  EXPECT_EXIT(
      {
        // Root writes anywhere: the claim is taken as nobody.
        if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(3);
        auto claim = FolderClaim::Take(dir.path());
        std::_Exit(claim->access() == FolderClaim::Access::NotWritable ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "cannot be written \\(Permission denied\\)");
  ::chmod(dir.path().c_str(), 0755);
}
#endif

TEST_F(Storage, ASecondCopyReadsTheSettingsAndNeverWritesThem) {
  PlayerPrefs::SetInt("OPTION_SFX", 0);
  // The first engine must let go of the folder before the other copy can lock it, and the file is
  // read only after that, so it holds the final contents.
  engine.reset();
  const auto before = Files::ReadText(dir.path() / "prefs.json");
  OtherCopy other(dir.path());
  LogCapture logs;
  Restart();
  // The default asked for is 1, so a 0 can only have come from the stored file.
  EXPECT_EQ(PlayerPrefs::GetInt("OPTION_SFX", 1), 0);
  EXPECT_FALSE(engine->store().Writable());
  PlayerPrefs::SetInt("OPTION_SFX", 1);
  PlayerPrefs::SetInt("PlayCount", 4);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayCount"), 4) << "kept in memory for this run";
  EXPECT_EQ(Files::ReadText(dir.path() / "prefs.json"), before);
  EXPECT_EQ(logs.Count(LogLevel::Warning), 1);
}
