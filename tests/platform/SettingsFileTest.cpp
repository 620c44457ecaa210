// The settings file as a player's machine may hold it: values the file cannot
// hold, entries of the wrong kind, files past any size settings have, files that
// cannot be read.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/log/Debug.h"
#include "support/EngineFixture.h"

using namespace ringfall::platform;
using ringfall::testing::EngineTest;

namespace {

// Adds to the engine fixture a path to prefs.json, a count of its writes and a restart on chosen
// contents. The tests mostly change settings through PlayerPrefs, then restart the engine to see
// what really reached the file.
class SettingsFile : public EngineTest {
 protected:
  void TearDown() override {
    // The hook belongs to Files, not to the fixture, and captures this. Left in place it would
    // reach into a destroyed object during a later test.
    Files::SetFaultHook(nullptr);
    EngineTest::TearDown();
  }
  std::filesystem::path File() const { return dir.path() / "prefs.json"; }
  // Counts the writes of the settings file from now on; `fail` makes them fail.
  void CountWrites(bool fail = false) {
    writes = 0;
    // A write passes through several steps, so counting at Open gives one per write. A failing
    // write is stopped later, at Sync, and therefore still counts although the old file stays.
    // Reads and other files pass untouched.
    Files::SetFaultHook([this, fail](FileStep s, const std::filesystem::path& p) {
      if (p.filename() != "prefs.json" || s == FileStep::Read) return false;
      if (s == FileStep::Open) ++writes;
      return fail && s == FileStep::Sync;
    });
  }
  int writes = 0;
  // Puts `text` in the settings file and starts a new run on it.
  void RestartOn(const std::string& text) {
    // The running engine is closed before the file is replaced, so it cannot write over the text.
    // The inner block then closes the stream, which puts the whole text in the file before Restart
    // reads it.
    engine.reset();
    { std::ofstream(File(), std::ios::binary) << text; }
    Restart();
  }
};

TEST_F(SettingsFile, ValuesTheFileCannotHoldNeverReachIt) {
  PlayerPrefs::SetInt("OPTION_SFX", 0);
  PlayerPrefs::SetInt("PlayCount", 12);
  PlayerPrefs::SetFloat("volume", 0.5f);
  LogCapture logs;
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    PlayerPrefs::SetFloat("volume", bad);
    // Here the key does not exist yet, while "volume" already holds 0.5: a refused value must
    // neither replace an old one nor create a key. Three values on two keys give the six warnings.
    PlayerPrefs::SetFloat("fresh", bad);
  }
  EXPECT_EQ(logs.Count(LogLevel::Warning), 6) << "each refusal is said";
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
  EXPECT_FALSE(PlayerPrefs::HasKey("fresh"));
  PlayerPrefs::SetString("name", "ring\xFF");  // not UTF-8
  logs.Clear();
  Restart();
  EXPECT_EQ(logs.Count(LogLevel::Warning), 0) << "the file reads back whole";
  EXPECT_EQ(PlayerPrefs::GetInt("OPTION_SFX", 1), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayCount"), 12);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
  // The bytes EF BF BD are U+FFFD, the Unicode replacement character, in UTF-8. The invalid byte
  // is swapped for it and the valid letters before it are kept.
  EXPECT_EQ(PlayerPrefs::GetString("name"), "ring\xEF\xBF\xBD");
}

TEST_F(SettingsFile, SettingsTheReaderWouldRefuseAreNotWritten) {
  PlayerPrefs::SetInt("OPTION_SFX", 0);
  // A Set writes at once, so this already holds OPTION_SFX and is the last contents that fit.
  const auto fitted = Files::ReadText(File());
  LogCapture logs;
  // The value alone is as long as the largest file allowed, so with its key and the JSON around it
  // the file must come out too big.
  PlayerPrefs::SetString("huge", std::string(KeyValueStore::kMaxFileBytes, 'h'));
  // A small value, but all settings share one file, so it cannot be written either while "huge" is
  // there. The two refused writes give one warning between them.
  PlayerPrefs::SetInt("PlayCount", 3);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayCount"), 3) << "kept in memory for this run";
  EXPECT_EQ(Files::ReadText(File()), fitted);
  EXPECT_EQ(logs.Count(LogLevel::Warning), 1);
  EXPECT_EQ(logs.Count(LogLevel::Warning, "outgrown the settings file's limit"), 1);
  // Deleting the key makes the settings fit again and writes them, which also brings PlayCount to
  // the file although it was set while writing was held back.
  PlayerPrefs::DeleteKey("huge");
  EXPECT_NE(Files::ReadText(File()), fitted) << "written again once they fit";
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("OPTION_SFX", 1), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayCount"), 3);
}

TEST_F(SettingsFile, EveryWellFormedEntryIsKeptAndTheBadOnesDroppedWithOneWarning) {
  LogCapture logs;
  RestartOn(R"({
    "ints": {"good": 7, "min": -2147483648, "max": 2147483647, "over": 2147483648, "under": -2147483649,
             "huge": 18446744073709551615, "fraction": 1.5, "text": "7", "flag": true, "none": null,
             "list": [1], "object": {"a": 1}},
    "floats": {"half": 0.5, "whole": 3, "big": 1e39, "text": "0.5", "nested": [[0.5]]},
    "strings": {"name": "ring", "number": 5},
    "future": {"anything": [1, {"goes": null}]},
    "version": 3
  })");
  EXPECT_EQ(PlayerPrefs::GetInt("good"), 7);
  EXPECT_EQ(PlayerPrefs::GetInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(PlayerPrefs::GetInt("max"), std::numeric_limits<int>::max());
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("half"), 0.5f);
  // A whole number is accepted in the floats section, whereas a fraction in the ints section is
  // dropped and not rounded.
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("whole"), 3.f);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "ring");
  // "text" stands in both ints and floats, so its absence covers both sections. "big" is 1e39,
  // beyond the largest float of about 3.4e38.
  for (const char* dropped : {"over", "under", "huge", "fraction", "text", "flag", "none", "list", "object", "big",
                              "nested", "number", "future", "anything", "version"})
    EXPECT_FALSE(PlayerPrefs::HasKey(dropped)) << dropped;
  ASSERT_EQ(logs.Count(LogLevel::Warning), 1);
  // The count is nine from ints, three from floats (big, text, nested) and one from strings
  // (number). The unknown sections "future" and "version" are ignored without being counted.
  EXPECT_EQ(logs.Count(LogLevel::Warning, "has 13 bad entries (ints.over, ints.under, ints.huge"), 1);

  // A section that is not an object is one bad entry; the other sections stay.
  logs.Clear();
  RestartOn(R"({"ints": 5, "strings": {"name": "ring"}})");
  EXPECT_EQ(PlayerPrefs::GetString("name"), "ring");
  EXPECT_EQ(logs.Count(LogLevel::Warning, "has 1 bad entry (ints)"), 1);

  // A hostile key name does not flood the log.
  logs.Clear();
  RestartOn(R"({"ints": {")" + std::string(100000, 'k') + R"(": "x"}})");
  ASSERT_EQ(logs.Count(LogLevel::Warning), 1);
  // The key is 100000 letters long, so a message under 300 characters shows that the name is
  // shortened before it is logged.
  EXPECT_LT(logs.Entries()[0].message.size(), 300u);

  // The next write leaves the bad entries out.
  PlayerPrefs::SetInt("good", 8);
  logs.Clear();
  Restart();
  EXPECT_EQ(logs.Count(LogLevel::Warning), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("good"), 8);
}

TEST_F(SettingsFile, AFileNoSettingsCouldMakeStartsFromDefaultsWithOneWarning) {
  // Builds a file with exactly the given depth: the outer object is one container and the brackets
  // make up the rest, so nested(3) ends in "future": [[]]. The valid "kept" entry would show if
  // such a file were read in part.
  auto nested = [](int containers) {
    return R"({"ints": {"kept": 1}, "future": )" + std::string(containers - 1, '[') + std::string(containers - 1, ']') +
           "}";
  };
  // Each row names the one rule it should trip. The brackets within the size cap take two bytes
  // per container, so a third of the cap in containers fills about two thirds of the file limit
  // and leaves the depth rule to refuse it.
  const struct {
    const char* what;
    std::string text;
    const char* warning;
  } cases[] = {
      {"15 MB of brackets", std::string(15u << 20, '['), "too large to be settings"},
      {"a long string past the size cap",
       R"({"strings": {"a": ")" + std::string(KeyValueStore::kMaxFileBytes, 'a') + "\"}}", "too large to be settings"},
      {"brackets within the size cap", nested(KeyValueStore::kMaxFileBytes / 3), "nested too deeply"},
      {"one level past the depth cap", nested(KeyValueStore::kMaxDepth + 1), "nested too deeply"},
      {"not JSON", "{\"ints\": {\"a\": 1}", "unreadable"},
      {"not an object", "[{\"ints\": {\"a\": 1}}]", "unreadable"},
      {"a bare number", "7", "unreadable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture logs;
    RestartOn(c.text);
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("kept"));
    EXPECT_EQ(logs.Count(LogLevel::Warning), 1);
    EXPECT_EQ(logs.Count(LogLevel::Warning, c.warning), 1);
    EXPECT_EQ(logs.Count(LogLevel::Warning, "kept as prefs.json.damaged"), 1);
    // The 16 MiB limit is above the largest case, 15 MiB, so the file set aside is read whole and
    // its size can be compared.
    auto kept = Files::Read(Files::SetAsideName(File()), 16u << 20);
    EXPECT_EQ(kept.data.size(), c.text.size()) << "what was there is kept, whole";
    PlayerPrefs::SetInt("a", 1);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1) << "the next write replaced the file";
  }
  LogCapture logs;
  // Exactly at the cap is still accepted and one deeper is refused, as the table shows, so the
  // limit is inclusive.
  RestartOn(nested(KeyValueStore::kMaxDepth));
  EXPECT_EQ(PlayerPrefs::GetInt("kept"), 1) << "as deep as the cap is still a settings file";
  EXPECT_EQ(logs.Count(LogLevel::Warning), 0);
}

TEST_F(SettingsFile, AFileThatCannotBeReadIsLeftAsItIs) {
  PlayerPrefs::SetInt("OPTION_SFX", 0);
  engine.reset();
  const auto before = Files::ReadText(File());
  Files::SetFaultHook(
      [](FileStep s, const std::filesystem::path& p) { return s == FileStep::Read && p.filename() == "prefs.json"; });
  LogCapture logs;
  Restart();
  // Taken out before the Set below, so a write could now succeed. That the file stays as it was is
  // then the store's own doing and not the hook's.
  Files::SetFaultHook(nullptr);
  EXPECT_EQ(PlayerPrefs::GetInt("OPTION_SFX", 1), 1) << "the defaults for this run";
  PlayerPrefs::SetInt("OPTION_SFX", 1);
  EXPECT_EQ(Files::ReadText(File()), before);
  EXPECT_EQ(logs.Count(LogLevel::Warning), 1);
  // The C library's own words for EIO ("Input/output error" in glibc).
  EXPECT_EQ(logs.Count(LogLevel::Warning, "cannot be read (" + std::string(std::strerror(EIO)) + ")"), 1);
  // OPTION_SFX was set to 1 in memory during the failed run, so reading 0 here shows that the
  // older value on disk survived.
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("OPTION_SFX", 1), 0) << "readable again at the next start";
}

// A Set writes the file at once unless the file would come out the same.
TEST_F(SettingsFile, ASetThatChangesNothingWritesNothing) {
  PlayerPrefs::SetInt("PlayCount", 4);
  PlayerPrefs::SetFloat("volume", 0.f);
  PlayerPrefs::SetString("name", "ring");
  // The rows run in order on the same store and build on each other: PlayCount becomes 5 as an
  // int, then 5 as a float, which counts as a change because the type is part of what is stored.
  const struct {
    const char* what;
    std::function<void()> set;
    int writes;
  } cases[] = {
      {"the same int", [] { PlayerPrefs::SetInt("PlayCount", 4); }, 0},
      {"the same float", [] { PlayerPrefs::SetFloat("volume", 0.f); }, 0},
      {"the same string", [] { PlayerPrefs::SetString("name", "ring"); }, 0},
      {"another int", [] { PlayerPrefs::SetInt("PlayCount", 5); }, 1},
      {"minus zero, written differently", [] { PlayerPrefs::SetFloat("volume", -0.f); }, 1},
      {"the same number as another type", [] { PlayerPrefs::SetFloat("PlayCount", 5.f); }, 1},
      {"a new key", [] { PlayerPrefs::SetString("other", ""); }, 1},
      {"a key that is not there, deleted", [] { PlayerPrefs::DeleteKey("missing"); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CountWrites();
    c.set();
    EXPECT_EQ(writes, c.writes);
  }
  Files::SetFaultHook(nullptr);
  Restart();
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("PlayCount"), 5.f);
  // -0.f == 0.f is true, so comparing values could not tell them apart; the sign bit can. The
  // default of 1 has no sign bit, so a missing key would fail too.
  EXPECT_TRUE(std::signbit(PlayerPrefs::GetFloat("volume", 1.f)));
  EXPECT_TRUE(PlayerPrefs::HasKey("other"));
}

// Where the file may not hold the values, setting one to what it is writes them.
TEST_F(SettingsFile, ASetWritesTheSameValueWhenTheFileMayNotHoldIt) {
  PlayerPrefs::SetInt("PlayCount", 4);
  CountWrites(/*fail=*/true);
  PlayerPrefs::SetInt("BestScore", 9);
  EXPECT_EQ(writes, 1);
  CountWrites();
  // Memory already holds 9 from the failed attempt, so comparing values alone would skip this
  // write and the score would be lost at the restart.
  PlayerPrefs::SetInt("BestScore", 9);
  EXPECT_EQ(writes, 1) << "after a failed write";
  PlayerPrefs::SetInt("BestScore", 9);
  EXPECT_EQ(writes, 1) << "once written, not again";
  Files::SetFaultHook(nullptr);
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("BestScore"), 9);

  LogCapture logs;
  RestartOn(R"({"ints": {"PlayCount": 4, "bad": "x"}})");
  EXPECT_EQ(logs.Count(LogLevel::Warning, "has 1 bad entry"), 1);
  CountWrites();
  // The value equals what was read, but the file still contains the entry "bad". Writing once
  // clears it, which is why the restart below gives no warning.
  PlayerPrefs::SetInt("PlayCount", 4);
  EXPECT_EQ(writes, 1) << "reading dropped an entry the file still has";
  Files::SetFaultHook(nullptr);
  logs.Clear();
  Restart();
  EXPECT_EQ(logs.Count(LogLevel::Warning), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayCount"), 4);
}

TEST_F(SettingsFile, ABatchWritesItsChangesOnceWhenItEnds) {
  PlayerPrefs::SetInt("PlayCount", 4);
  CountWrites();
  {
    PlayerPrefs::Batch outer;
    PlayerPrefs::SetInt("PlayCount", 5);
    {
      // Opened on the engine's store directly, while the outer batch goes through PlayerPrefs.
      // Both nest on the same store, so the end of this block must not write.
      KeyValueStore::Batch inner(engine->store());
      PlayerPrefs::SetInt("BestScore", 40);
      PlayerPrefs::SetString("name", "ring");
    }
    EXPECT_EQ(writes, 0) << "an inner batch leaves the write to the outer one";
    // Set and deleted inside one batch, so the name does not reach the file at all.
    PlayerPrefs::DeleteKey("name");
    EXPECT_EQ(PlayerPrefs::GetInt("BestScore"), 40) << "read back before the write";
  }
  EXPECT_EQ(writes, 1);
  {
    PlayerPrefs::Batch nothing;
    PlayerPrefs::SetInt("PlayCount", 5);
  }
  EXPECT_EQ(writes, 1) << "a batch that changed nothing";
  {
    PlayerPrefs::Batch saved;
    PlayerPrefs::SetInt("PlayCount", 6);
    // Writes in the middle of the batch and leaves nothing for its end, so the count goes from 1
    // to 2 and not to 3.
    PlayerPrefs::Save();
  }
  EXPECT_EQ(writes, 2) << "a save inside the batch took its changes";
  Files::SetFaultHook(nullptr);
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("PlayCount"), 6);
  EXPECT_EQ(PlayerPrefs::GetInt("BestScore"), 40);
  EXPECT_FALSE(PlayerPrefs::HasKey("name"));
}

}  // namespace
