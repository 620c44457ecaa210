/*
 * Checks how the player's profile is loaded, changed, sealed and written back, and what is kept
 * when one of these goes wrong. A setter only marks the record in memory; the write comes at the
 * end of a frame, so a test changes the profile, runs frames and then reads the file. To test
 * loading, the engine is closed, a text is planted as the save file, and Restart and profile()
 * bring up a new profile that reads it. Hooks on single file steps count the writes or make them
 * fail.
 */
#include "player/Profile.h"

#include <gtest/gtest.h>

#include <any>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/EventManager.h"
#include "platform/crypto/Base64.h"
#include "platform/log/Debug.h"
#include "player/DiskRoom.h"
#include "player/PlayerFixture.h"
#include "player/Security.h"
#include "support/OtherCopy.h"

namespace ringfall::test {
namespace {

using platform::Files;
using platform::FileStep;

// The exact text of a fresh record. It is compared as a whole with the decrypted file, so a change
// in the order of the members or in the spacing shows up too.
const char* const kFreshJson =
    R"({"nCoins":0,"ballSkin":"starter","ballSkins":["starter"],"theme":"","themes":[],"level":1,"score":0})";

// Sets only what comes from the catalogue: "starter" has the lowest order, so a new player selects
// and owns it. The other members keep the defaults of UserData.
UserData FreshRecord() {
  UserData d;
  d.ballSkin = "starter";
  d.ballSkins = {"starter"};
  return d;
}

// Seals any text, not only a valid record, so a case can pass decryption and fail at the JSON or
// at a member's type. Another pass phrase gives an envelope the profile cannot open.
std::string Sealed(const std::string& json, const std::string& pass = Profile::PASSPHASE) {
  return Security::Encrypt(json, pass);
}

// Encodes n predictable bytes, so a case is valid Base64 and fails at a later check. The cast
// wraps each value at 256; a fill of 1 gives 1, 8, 15 and so on.
std::string Base64Of(size_t n, uint8_t fill) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(fill + i * 7);
  return platform::crypto::Base64Encode(bytes);
}

class ProfileTest : public PlayerTest {
 protected:
  // The profile is made and loaded on the first call after a start, so a test that needs the load
  // to happen has to call this. Fetch it again after Restart instead of keeping the reference.
  Profile& profile() {
    Profile* p = Profile::Instance();
    EXPECT_NE(p, nullptr);
    return *p;
  }
  // The record in the save file as it stands now.
  std::optional<UserData> SavedRecord() const {
    // Empty both when there is no file and when its text does not open as a record, so a test that
    // must tell these apart looks at SaveText as well.
    auto text = SaveText();
    return text ? Profile::OpenSaveText(*text, Profile::PASSPHASE) : std::nullopt;
  }
  // Counts the save file writes that start from now on (without making them fail).
  // Files in the data folder that a write left behind.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> out;
    for (const auto& p : Files::List(dir.path()))
      if (Files::IsTemporary(p)) out.push_back(p.filename().string());
    return out;
  }
  // Sets the count to zero and replaces the fault hook in place, so it cannot be combined with a
  // test's own hook. The pointer is to a fixture member and stays valid for the whole test.
  int* CountWrites() {
    writes = 0;
    Files::SetFaultHook([this](FileStep step, const std::filesystem::path& p) {
      // Each write opens its file once, so counting this step alone counts writes and not their
      // later steps. Returning false lets the step go ahead.
      if (step == FileStep::Open && p.filename() == "save.dat") ++writes;
      return false;
    });
    return &writes;
  }
  int writes = 0;
};

TEST_F(ProfileTest, FirstStartWritesAFreshProfileAtTheEndOfTheFirstFrame) {
  // Loading alone must not touch the disk. The fresh record is marked as changed, which is what
  // makes the first frame write it.
  Profile& p = profile();
  EXPECT_EQ(*p.data, FreshRecord());
  EXPECT_TRUE(p.modifed);
  EXPECT_FALSE(Files::Exists(SaveFile())) << "written only at the end of the frame";
  ASSERT_NE(p.BallSkin(), nullptr);
  EXPECT_EQ(p.BallSkin()->id, "starter");

  Frames(1);
  EXPECT_FALSE(p.modifed);
  auto text = SaveText();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find_first_of("\r\n"), std::string::npos) << "one line, no trailing newline";
  EXPECT_EQ(Security::Decrypt(*text, Profile::PASSPHASE), kFreshJson);
  EXPECT_TRUE(Temporaries().empty());
}

TEST_F(ProfileTest, ProgressWrittenByOneRunIsReadByTheNext) {
  {
    Profile& p = profile();
    p.SetCoinAmount(120);
    p.SetLevel(7);
    p.SetScore(345);
    p.AddBallSkin("coins50");
    p.SetBallSkinName("lvl5");
    p.SetThemeName("night");
    // Assigning to the record directly marks nothing as changed. The setters above have already
    // done so, and the list goes out in the same write.
    p.data->themes = {"night", "dawn"};
    Frames(1);
  }
  Restart();
  Profile& p = profile();
  EXPECT_FALSE(p.modifed);
  EXPECT_EQ(p.CoinAmount(), 120);
  EXPECT_EQ(p.Level(), 7);
  EXPECT_EQ(p.Score(), 345);
  EXPECT_EQ(p.BallSkinName(), "lvl5");
  EXPECT_EQ(p.ThemeName(), "night");
  // "lvl5" was selected but never added, and it is absent here: selecting a skin does not make it
  // owned.
  EXPECT_EQ(p.data->ballSkins, (std::vector<std::string>{"starter", "coins50"}));
  EXPECT_EQ(p.data->themes, (std::vector<std::string>{"night", "dawn"}));
  ASSERT_NE(p.BallSkin(), nullptr);
  EXPECT_EQ(p.BallSkin()->id, "lvl5");
  EXPECT_EQ(p.BallSkin()->levelToUnlock, 5);

  Frames(3);
  Restart();
  EXPECT_EQ(profile().Level(), 7) << "a clean profile is not rewritten, and stays";
}

TEST_F(ProfileTest, EveryDamagedFileGivesAFreshProfileAndIsKeptBesideIt) {
  const std::string pad32(32, ' ');
  // The cases go inward layer by layer: Base64, envelope size, padding, pass phrase, JSON, member
  // types, total size. For example, 97 bytes encode to 132 characters ending in two padding signs,
  // and cutting at 130 removes just those. 64 bytes are all salt and iv, so 63 are too few and 64
  // leave no cipher text. 2147483648 is one more than an int holds. The huge record is well
  // formed, so only its size can get it refused.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty file", ""},
      {"not Base64", "this is not a save file"},
      {"a line break inside the Base64",
       [] {
         std::string t = Sealed(kFreshJson);
         return t.insert(t.size() / 2, "\n");
       }()},
      {"a space inside the Base64",
       [] {
         std::string t = Sealed(kFreshJson);
         return t.insert(40, " ");
       }()},
      {"Base64 without its padding", Base64Of(97, 1).substr(0, 130)},
      {"too short for salt and iv", Base64Of(63, 2)},
      {"salt and iv but no cipher text", Base64Of(64, 3)},
      {"cipher text not whole blocks", Base64Of(64 + 33, 4)},
      {"bad padding", Base64Of(64 + 64, 5)},
      {"another pass phrase", Sealed(kFreshJson, "Zentak1234")},
      {"truncated envelope", Sealed(kFreshJson).substr(0, 100)},
      {"not JSON inside", Sealed("level 7, 300 coins")},
      {"empty text inside", Sealed("")},
      {"JSON list inside", Sealed(R"([{"level":7}])")},
      {"JSON string inside", Sealed(R"("level")")},
      {"trailing text after the record", Sealed(R"({"level":7} {"level":8})")},
      {"unfinished record", Sealed(R"({"level":7,"nCoins":)")},
      {"coins as text", Sealed(R"({"nCoins":"500","level":7})")},
      {"level as a fraction", Sealed(R"({"level":7.5})")},
      {"level past the int range", Sealed(R"({"level":2147483648})")},
      {"skin list of numbers", Sealed(R"({"level":7,"ballSkins":[1,2]})")},
      {"skin list as text", Sealed(R"({"level":7,"ballSkins":"starter"})")},
      {"skin as an object", Sealed(R"({"level":7,"ballSkin":{"id":"lvl5"}})")},
      {"themes nested", Sealed(R"({"level":7,"themes":[["night"]]})")},
      {"huge file", Sealed(R"({"level":7,"theme":")" + std::string(Profile::kMaxSaveFileBytes, 't') + "\"}")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The engine is closed before the text is planted, so no running profile is using the file
    // while it is replaced.
    engine.reset();
    WriteSaveText(c.text);
    // Capturing starts before the restart, so that a warning given at any point of the load is
    // counted.
    platform::LogCapture logs;
    Restart();
    Profile& p = profile();
    EXPECT_EQ(*p.data, FreshRecord());
    EXPECT_EQ(SaveText(), c.text) << "the bad file stays until the end of the first frame";
    Frames(1);
    auto saved = SavedRecord();
    ASSERT_TRUE(saved) << "the bad file was not replaced";
    EXPECT_EQ(*saved, FreshRecord());
    EXPECT_EQ(Files::ReadText(dir.path() / "save.dat.damaged"), c.text) << "the damaged file is kept, whole";
    // The two counts belong together: one warning in all, and that one is about the damage.
    EXPECT_EQ(logs.Count(platform::LogLevel::Warning), 1);
    EXPECT_EQ(logs.Count(platform::LogLevel::Warning, "is damaged"), 1);
  }
}

// The newest damaged save has the plain name and older ones move up a number. After four rounds
// the names hold 4, 3 and 2, and the first is gone.
TEST_F(ProfileTest, TheLastThreeDamagedSavesAreKept) {
  for (int i = 1; i <= 4; ++i) {
    engine.reset();
    WriteSaveText("damaged " + std::to_string(i));
    Restart();
    profile();
    // The damaged file is set aside at the end of the first frame, not at loading, so each round
    // needs this frame before the next text is planted.
    Frames(1);
  }
  EXPECT_EQ(Files::ReadText(dir.path() / "save.dat.damaged"), "damaged 4");
  EXPECT_EQ(Files::ReadText(dir.path() / "save.dat.damaged.1"), "damaged 3");
  EXPECT_EQ(Files::ReadText(dir.path() / "save.dat.damaged.2"), "damaged 2");
  EXPECT_FALSE(Files::Exists(dir.path() / "save.dat.damaged.3"));
  EXPECT_EQ(*SavedRecord(), FreshRecord());
}

// A damaged save that cannot be moved aside is reported as just that, once.
TEST_F(ProfileTest, ADamagedSaveThatCannotBeSetAsideIsLeftAndSaidSoOnce) {
  engine.reset();
  WriteSaveText("damaged");
  // Fails only renames reported for the save file itself, so the save can be read but not moved
  // out of the way.
  Files::SetFaultHook([](FileStep s, const std::filesystem::path& p) {
    return s == FileStep::Rename && p.filename() == "save.dat";
  });
  platform::LogCapture logs;
  Restart();
  profile();
  Frames(2);
  // A second change gives the profile another reason to write. The file must still be left alone,
  // and the warning must not come again.
  profile().SetCoinAmount(5);
  Frames(2);
  Files::SetFaultHook(nullptr);
  EXPECT_EQ(SaveText(), "damaged");
  EXPECT_EQ(logs.Count(platform::LogLevel::Warning), 1);
  EXPECT_EQ(logs.Count(platform::LogLevel::Warning, "cannot be set aside"), 1);
  EXPECT_FALSE(logs.Contains("kept as"));
}

TEST_F(ProfileTest, ASaveFolderInPlaceOfTheFileSaysOnceThatProgressIsNotKept) {
  engine.reset();
  // A folder with the save file's name can be neither read as a save nor replaced by one. The run
  // goes on in memory, and the folder must still be there at the end.
  std::filesystem::create_directories(SaveFile());
  platform::LogCapture logs;
  Restart();
  EXPECT_EQ(*profile().data, FreshRecord());
  EXPECT_FALSE(profile().SavesProgress());
  Frames(2);
  profile().SetCoinAmount(5);
  Frames(2);
  EXPECT_EQ(profile().CoinAmount(), 5);
  EXPECT_TRUE(Files::IsDirectory(SaveFile()));
  EXPECT_EQ(logs.Count(platform::LogLevel::Warning), 1);
  EXPECT_EQ(logs.Count(platform::LogLevel::Warning, "progress will not be kept"), 1);
}

TEST_F(ProfileTest, RepairsOfALoadedRecordWaitForTheNextChange) {
  engine.reset();
  // Three members need repair: level 0 becomes 1, the empty skin becomes "starter", and the empty
  // list gets the selected skin.
  const std::string stored = R"({"nCoins":9,"ballSkin":"","ballSkins":[],"theme":"","themes":[],"level":0,"score":4})";
  WriteSaveText(Sealed(stored));
  Restart();
  Profile& p = profile();
  // A repair does not count as a change, so merely starting the game leaves the stored file as it
  // is.
  EXPECT_FALSE(p.modifed);
  EXPECT_EQ(p.Level(), 1);
  EXPECT_EQ(p.BallSkinName(), "starter");
  EXPECT_EQ(p.data->ballSkins, std::vector<std::string>{"starter"});
  EXPECT_EQ(p.CoinAmount(), 9);
  Frames(2);
  EXPECT_EQ(Security::Decrypt(*SaveText(), Profile::PASSPHASE), stored) << "the file still says level 0";

  // Changing any one member writes the whole record, and the repaired values go to disk with it.
  p.SetScore(5);
  Frames(1);
  auto saved = SavedRecord();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->level, 1);
  EXPECT_EQ(saved->ballSkin, "starter");
  EXPECT_EQ(saved->score, 5);
}

TEST_F(ProfileTest, MembersInAnyOrderAndMissingOnesAreRepaired) {
  engine.reset();
  // The unknown member holds nested lists, objects and a null, so the reader has to skip a value
  // of any depth and still find the coins after it.
  WriteSaveText(Sealed(R"({"score":3,"future":{"x":[1,{"y":null}]},"nCoins":40})"));
  Restart();
  Profile& p = profile();
  EXPECT_FALSE(p.modifed);
  EXPECT_EQ(p.CoinAmount(), 40);
  EXPECT_EQ(p.Score(), 3);
  EXPECT_EQ(p.Level(), 1);
  EXPECT_EQ(p.BallSkinName(), "starter");
  EXPECT_EQ(p.data->ballSkins, std::vector<std::string>{"starter"});
}

TEST_F(ProfileTest, AnUnknownSelectedSkinStaysButResolvesToTheFirstSkin) {
  engine.reset();
  WriteSaveText(Sealed(R"({"ballSkin":"retired_skin","ballSkins":[],"level":4})"));
  Restart();
  Profile& p = profile();
  EXPECT_EQ(p.BallSkinName(), "retired_skin");
  // An empty list is filled with the selected name, even one the catalogue does not know. Only the
  // lookup of the skin falls back to the first one in order.
  EXPECT_EQ(p.data->ballSkins, std::vector<std::string>{"retired_skin"});
  ASSERT_NE(p.BallSkin(), nullptr);
  EXPECT_EQ(p.BallSkin()->id, "starter");
}

TEST_F(ProfileTest, WritesAnnounceTheirEventsEvenWithoutAChange) {
  std::map<EventType, int> delivered;
  auto* bus = EventManager::Instance();
  for (EventType t : {EventType::CoinAmountChanged, EventType::BallSkinChanged, EventType::ThemeChanged,
                      EventType::ProfileReloaded}) {
    // All four callbacks share the same owner, so the event's number is passed along to tell them
    // apart.
    bus->Subscribe(
        t, EventCallback(this, static_cast<uintptr_t>(t), [&delivered, t](const std::any&) { ++delivered[t]; }));
  }
  Profile& p = profile();
  // Gets the write of the fresh profile out of the way, so that the counts below belong to the
  // cases alone.
  Frames(1);
  int* count = CountWrites();

  const struct {
    const char* what;
    std::function<void()> write;
    std::optional<EventType> event;
  } cases[] = {
      {"coins, same value", [&] { p.SetCoinAmount(p.CoinAmount()); }, EventType::CoinAmountChanged},
      {"score", [&] { p.SetScore(10); }, std::nullopt},
      {"level", [&] { p.SetLevel(2); }, std::nullopt},
      {"skin, same value", [&] { p.SetBallSkinName(p.BallSkinName()); }, EventType::BallSkinChanged},
      {"theme", [&] { p.SetThemeName("dawn"); }, EventType::ThemeChanged},
      {"request", [&] { p.RequestSave(); }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    delivered.clear();
    *count = 0;
    c.write();
    EXPECT_TRUE(p.modifed);
    Frames(2);  // one frame to deliver, the write at the end of the first
    EXPECT_EQ(*count, 1);
    int expected = 0;
    // Adds up all deliveries and accepts only the expected type, so a second delivery fails as
    // well as a wrong event.
    for (auto& [type, n] : delivered) {
      EXPECT_TRUE(c.event && type == *c.event) << "unexpected event " << static_cast<int>(type);
      expected += n;
    }
    EXPECT_EQ(expected, c.event ? 1 : 0);
  }

  delivered.clear();
  *count = 0;
  // This call announces a reload but does not mark the record as changed, so no write may follow.
  p.LoadCloud();
  Frames(2);
  EXPECT_EQ(delivered[EventType::ProfileReloaded], 1);
  EXPECT_EQ(*count, 0) << "LoadCloud changes nothing";
}

// Changes the profile from inside the frame's callbacks.
class ProfileWriter : public platform::MonoBehaviour {
  RF_COMPONENT(ProfileWriter)
 public:
  int frames = 0;
  bool sawWriteBeforeLate = false;
  int* writes = nullptr;
  int writesAtUpdate = 0;
  // Acts in its second update only. The first returns before it reads the writes pointer, which
  // the test must have set by the second.
  void Update() override {
    if (++frames != 2) return;
    writesAtUpdate = *writes;
    Profile::Instance()->SetCoinAmount(70);
    Profile::Instance()->SetLevel(3);
  }
  void LateUpdate() override {
    if (frames != 2) return;
    Profile::Instance()->SetScore(99);
    // A write made between the two callbacks of this frame would have raised the count since
    // Update noted it.
    sawWriteBeforeLate = *writes != writesAtUpdate;
  }
};

TEST_F(ProfileTest, ChangesWithinAFrameMakeOneWriteAfterTheFrameCallbacks) {
  profile();
  Frames(1);
  int* count = CountWrites();
  auto* w = platform::CreateObject("writer")->AddComponent<ProfileWriter>();
  w->writes = count;
  Frames(1);  // Start, and a first Update that changes nothing
  EXPECT_EQ(*count, 0);
  Frames(1);
  EXPECT_EQ(*count, 1);
  EXPECT_FALSE(w->sawWriteBeforeLate);
  auto saved = SavedRecord();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->nCoins, 70);
  EXPECT_EQ(saved->level, 3);
  EXPECT_EQ(saved->score, 99) << "the late update's change is in the same write";
  Frames(5);
  EXPECT_EQ(*count, 1) << "nothing changed, nothing written";
}

// Each round saves 10 coins, makes one step of writing 20 fail, and expects the file to hold 10
// still and no temporary to remain. The restart at the end gives the next step a new run.
TEST_F(ProfileTest, ASaveInterruptedAtAnyStepKeepsThePreviousProfile) {
  for (FileStep failing :
       {FileStep::Open, FileStep::Write, FileStep::Flush, FileStep::Sync, FileStep::Close, FileStep::Rename}) {
    SCOPED_TRACE("failing step " + std::to_string(static_cast<int>(failing)));
    Profile& p = profile();
    p.SetCoinAmount(10);
    Frames(1);
    ASSERT_EQ(SavedRecord()->nCoins, 10);

    int attempts = 0;
    // The hook refers to locals of this round, so it has to be removed before the round ends. It
    // counts the opening before deciding to fail, so a failed opening counts as an attempt too.
    Files::SetFaultHook([&](FileStep step, const std::filesystem::path&) {
      if (step == FileStep::Open) ++attempts;
      return step == failing;
    });
    p.SetCoinAmount(20);
    p.SetLevel(6);
    Frames(1);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(SavedRecord()->nCoins, 10) << "the previous save must survive";
    EXPECT_TRUE(Temporaries().empty());
    EXPECT_EQ(p.CoinAmount(), 20) << "the record in memory stays valid";
    // A failed write still clears the changed mark, which keeps the next frame from trying again.
    // SaveOwed remembers that the file is behind.
    EXPECT_FALSE(p.modifed);
    EXPECT_TRUE(p.SaveOwed());
    Frames(3);
    EXPECT_EQ(attempts, 1) << "not tried again at once";
    // The delay is in seconds and the frames run at 60 a second. With the three frames above, this
    // passes the delay once but not twice, hence exactly one more attempt.
    Frames(static_cast<int>(Profile::kRetryDelay * 60));
    EXPECT_EQ(attempts, 2) << "tried again a moment later, with no change in between";

    // Once the step works again, the owed save is written without a change.
    Files::SetFaultHook(nullptr);
    // The owed save is tried again only when the delay has passed once more, and the extra frame
    // makes sure of passing it.
    Frames(static_cast<int>(Profile::kRetryDelay * 60) + 1);
    auto saved = SavedRecord();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->nCoins, 20);
    EXPECT_EQ(saved->level, 6);
    EXPECT_FALSE(p.SaveOwed());
    Restart();
  }
}

// Kept outside the test because Tell is handed over by its address and can capture nothing. It
// outlives a test, so it is cleared before use.
std::vector<std::string> g_told;
void Tell(const std::string& message) { g_told.push_back(message); }

// A save that fails for want of room asks what gives up room in its data folder
// and is tried again at once; the player is told once a run, in words for the
// cause, when it cannot be written all the same.
TEST_F(ProfileTest, ASaveWithoutRoomAsksForRoomAndThePlayerIsToldOnceWhenThereIsNone) {
  g_told.clear();
  Profile::SetNotice(&Tell);
  profile().SetCoinAmount(1);
  Frames(1);
  bool full = true;
  // Stands in for the system's sync and reports a full disk while the flag is set. The error
  // number matters, since it is what tells want of room from other failures.
  Files::SetSyncCall([&](int fd) {
    if (full) {
      errno = ENOSPC;
      return -1;
    }
    return ::fsync(fd);
  });
  int asked = 0;
  // Clears the flag and returns true, meaning that room was made, so the save can succeed on a
  // second try within the same frame.
  int giver = DiskRoom::AddGiver(dir.path(), [&] {
    ++asked;
    full = false;
    return true;
  });
  profile().SetCoinAmount(2);
  Frames(1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(SavedRecord()->nCoins, 2) << "written in the same frame";
  EXPECT_FALSE(profile().SaveOwed());

  DiskRoom::RemoveGiver(giver);
  // The comma counts the request and then returns false: this giver has nothing to give, and the
  // disk stays full.
  giver = DiskRoom::AddGiver(dir.path(), [&] { return ++asked, false; });
  full = true;
  profile().SetCoinAmount(3);
  Frames(1);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(SavedRecord()->nCoins, 2);
  EXPECT_EQ(g_told, std::vector<std::string>{Profile::NO_ROOM_MESSAGE});
  Frames(static_cast<int>(Profile::kRetryDelay * 60) + 1);
  EXPECT_EQ(asked, 3) << "asked again at the retry";
  EXPECT_EQ(g_told.size(), 1u) << "told once a run";
  // The replacement refers to the local flag, so the real sync is put back before the test goes
  // on.
  Files::SetSyncCall(nullptr);
  DiskRoom::RemoveGiver(giver);

  // Another cause asks for no room, and its own words are told in the next run.
  Restart();
  g_told.clear();
  Files::SetFaultHook([](FileStep step, const std::filesystem::path&) { return step == FileStep::Write; });
  profile().SetCoinAmount(4);
  Frames(1);
  Files::SetFaultHook(nullptr);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(g_told, std::vector<std::string>{Profile::NOT_SAVED_MESSAGE});
  // The notice outlasts the engine, so it is taken away here to keep later tests from reporting
  // through Tell.
  Profile::SetNotice(nullptr);
}

TEST_F(ProfileTest, ALeftOverTemporaryFileFromACrashIsIgnored) {
  profile().SetCoinAmount(33);
  Frames(1);
  engine.reset();
  // The fixed name of older builds, and one of this build's unique names.
  ASSERT_TRUE(Files::WriteText(dir.path() / "save.dat.tmp", "half a save fro"));
  ASSERT_TRUE(Files::WriteText(dir.path() / "save.dat.tmp-4242-7-1f", "half a save fro"));
  Restart();
  // Checked before profile() is called, so the sweep belongs to the start of the engine and does
  // not wait for the profile to be made.
  EXPECT_TRUE(Temporaries().empty()) << "swept at the start";
  EXPECT_EQ(profile().CoinAmount(), 33);
  profile().SetCoinAmount(34);
  Frames(1);
  Restart();
  EXPECT_EQ(profile().CoinAmount(), 34);
}

// A skin counts as owned when its id appears anywhere inside an owned entry, with case respected.
// "video" and "gold" are both found in "video_gold", and the empty id is found in any entry, but
// "video_gold_2" is longer than the entry and is not.
TEST_F(ProfileTest, OwnedSkinsFollowTheSubstringRule) {
  Profile& p = profile();
  // Clears the changed mark of the fresh profile; otherwise the check after adding "video" could
  // not show that nothing changed.
  Frames(1);
  p.data->ballSkins = {"starter", "video_gold"};
  const struct {
    const char* id;
    bool owned;
  } cases[] = {{"starter", true},  {"video", true},    {"gold", true},         {"", true},
               {"Starter", false}, {"coins50", false}, {"video_gold_2", false}};
  for (const auto& c : cases) EXPECT_EQ(p.BallSkinOwned(c.id), c.owned) << c.id;

  p.AddBallSkin("video");
  EXPECT_FALSE(p.modifed) << "already contained in an owned entry";
  EXPECT_EQ(p.data->ballSkins.size(), 2u);

  auto* bus = EventManager::Instance();
  size_t queued = bus->QueuedCount();
  p.AddBallSkin("coins50");
  EXPECT_TRUE(p.modifed);
  EXPECT_EQ(p.data->ballSkins.back(), "coins50");
  EXPECT_EQ(bus->QueuedCount(), queued) << "adding a skin announces nothing";
}

TEST_F(ProfileTest, AnOwnedLevelSkinNotYetReachedDoesNotOwnEverySkin) {
  Profile& p = profile();
  // "lvl10" is listed while the level is only 5. The entry is enough to own that skin, but it must
  // not affect the answer for the others.
  p.data->ballSkins = {"starter", "lvl10"};
  p.SetLevel(5);
  EXPECT_FALSE(p.BallSkinOwned("coins50"));
  EXPECT_FALSE(p.BallSkinOwned("video"));
  EXPECT_TRUE(p.BallSkinOwned("lvl10"));
}

TEST_F(ProfileTest, WithoutARecordReadsGiveDefaultsAndWritesDoNothing) {
  auto* holder = platform::CreateObject("asleep");
  // A component on an inactive object is not awakened, so its record stays null. The test uses
  // this pointer and not profile(), which would load one.
  holder->SetActive(false);
  Profile* p = holder->AddComponent<Profile>();  // not awake: nothing loaded
  ASSERT_FALSE(p->data);
  p->SetCoinAmount(5);
  p->SetLevel(9);
  p->SetBallSkinName("lvl5");
  p->AddBallSkin("video");
  EXPECT_EQ(p->CoinAmount(), 0);
  EXPECT_EQ(p->Level(), 1);
  EXPECT_EQ(p->Score(), 0);
  EXPECT_EQ(p->BallSkinName(), "");
  EXPECT_EQ(p->ThemeName(), "");
  // With a record, the empty id is part of any owned entry. Here there is no list to search, so
  // even that is not owned.
  EXPECT_FALSE(p->BallSkinOwned(""));
  EXPECT_FALSE(p->modifed);
  p->UpdateBallSkin();
  ASSERT_NE(p->BallSkin(), nullptr);
  EXPECT_EQ(p->BallSkin()->id, "starter");
  Frames(1);
  EXPECT_FALSE(Files::Exists(SaveFile()));
}

TEST_F(ProfileTest, SelectingASkinResolvesIt) {
  Profile& p = profile();
  p.SetBallSkinName("video");
  EXPECT_EQ(p.BallSkin()->id, "video");
  EXPECT_EQ(p.BallSkin()->price, -1);
  p.SetBallSkinName("no_such_skin");
  EXPECT_EQ(p.BallSkin()->id, "starter");
}

class EmptyCatalogueProfileTest : public ProfileTest {
 protected:
  void SetUp() override {
    // Has to come before the base set-up, which starts the engine and copies the catalogue into
    // the registered template.
    catalogue.clear();
    ProfileTest::SetUp();
  }
};

TEST_F(EmptyCatalogueProfileTest, AFreshProfileHasNoSkin) {
  Profile& p = profile();
  EXPECT_EQ(p.BallSkinName(), "");
  // With no skin to start with, the empty selected name is what goes into the owned list. The
  // record can still be sealed and opened again.
  EXPECT_EQ(p.data->ballSkins, std::vector<std::string>{""});
  EXPECT_EQ(p.BallSkin(), nullptr);
  Frames(1);
  EXPECT_TRUE(SavedRecord());
}

TEST_F(ProfileTest, NeitherThePassPhraseNorTheRecordReachTheLog) {
  platform::LogCapture log;
  engine.reset();
  // Wrong content makes the load log a warning, which is where a message might quote the text. The
  // unknown skin name below takes the fallback path for the same purpose.
  WriteSaveText(Sealed(R"({"nCoins":"bad"})"));
  Restart();
  profile().SetCoinAmount(4321);
  profile().SetBallSkinName("secret_skin_name");
  Frames(2);
  Restart();
  EXPECT_EQ(profile().CoinAmount(), 4321);
  for (const auto& e : log.Entries()) {
    EXPECT_EQ(e.message.find(Profile::PASSPHASE), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find("nCoins"), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find("secret_skin_name"), std::string::npos) << e.message;
  }
}

TEST_F(ProfileTest, ASaveFileThatCannotBeReadIsNeverOverwritten) {
  profile().SetLevel(57);
  Frames(1);
  engine.reset();
  const auto before = SaveText();
  // The fault has to last until profile() has loaded the file. It is removed right after, so the
  // file is readable for the rest of the run and must be spared all the same.
  Files::SetFaultHook([](FileStep step, const std::filesystem::path& p) {
    return step == FileStep::Read && p.filename() == "save.dat";
  });
  platform::LogCapture logs;
  Restart();
  Profile& p = profile();  // made, and loaded, on first use
  Files::SetFaultHook(nullptr);
  EXPECT_EQ(*p.data, FreshRecord()) << "this run plays a fresh profile";
  EXPECT_FALSE(p.SavesProgress());
  Frames(1);
  p.SetLevel(2);
  p.SetCoinAmount(30);
  Frames(3);
  EXPECT_EQ(SaveText(), before);
  EXPECT_FALSE(Files::Exists(dir.path() / "save.dat.damaged")) << "a file not read is not damaged";
  EXPECT_EQ(logs.Count(platform::LogLevel::Warning), 1);
  // The C library's own words for EIO ("Input/output error" in glibc).
  EXPECT_EQ(logs.Count(platform::LogLevel::Warning, "cannot be read (" + std::string(std::strerror(EIO)) + ")"), 1);
  Restart();
  EXPECT_EQ(profile().Level(), 57) << "readable again, and whole";
}

TEST_F(ProfileTest, AnEditorsWhitespaceAroundTheSaveIsNotDamage) {
  const std::string sealed = Sealed(R"({"nCoins":5,"ballSkin":"lvl5","ballSkins":["starter"],"level":23})");
  // Whitespace is dropped only at the two ends. Inside the Base64 it is still damage, as the cases
  // with a line break and a space show.
  for (const std::string& text : {sealed + "\n", sealed + "\r\n", "\n\t " + sealed + " \v\f\r\n\n"}) {
    engine.reset();
    WriteSaveText(text);
    Restart();
    EXPECT_EQ(profile().Level(), 23);
    EXPECT_EQ(profile().CoinAmount(), 5);
    profile().SetCoinAmount(6);
    Frames(1);
    auto written = SaveText();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->find_first_of(" \t\n\v\f\r"), std::string::npos) << "written without any";
    EXPECT_FALSE(Files::Exists(dir.path() / "save.dat.damaged"));
  }
}

TEST_F(ProfileTest, ARecordTheLoaderWouldRefuseIsNotWritten) {
  Profile& p = profile();
  p.SetLevel(9);
  Frames(1);
  // Near the limit but within it: written, and read back whole.
  p.data->ballSkins.assign(16800, std::string(40, 's'));
  p.RequestSave();
  Frames(1);
  ASSERT_TRUE(SaveText());
  EXPECT_GT(SaveText()->size(), Profile::kMaxSaveFileBytes * 9 / 10);
  EXPECT_EQ(SavedRecord()->ballSkins.size(), 16800u);
  const auto fitted = SaveText();

  platform::LogCapture logs;
  p.data->ballSkins.assign(20000, std::string(40, 's'));
  p.SetLevel(10);
  // Confirms that the record really is too large, so that the unchanged file below is due to the
  // limit.
  ASSERT_GT(Profile::SealSaveText(*p.data, Profile::PASSPHASE).size(), Profile::kMaxSaveFileBytes);
  Frames(1);
  // One more change makes the profile try again. It must refuse again, without a second warning.
  p.SetCoinAmount(1);
  Frames(1);
  EXPECT_EQ(SaveText(), fitted) << "the last save that fits stays";
  EXPECT_EQ(logs.Count(platform::LogLevel::Warning), 1);
  EXPECT_EQ(logs.Count(platform::LogLevel::Warning, "outgrown the save file's limit"), 1);
  Restart();
  EXPECT_EQ(profile().Level(), 9);
  EXPECT_EQ(profile().data->ballSkins.size(), 16800u);
}

TEST_F(ProfileTest, ASecondCopyPlaysOnTheProgressAndWritesNothing) {
  profile().SetLevel(12);
  Frames(1);
  engine.reset();
  const auto before = SaveText();
  {
    // Holds the folder's lock for this block, so it has to exist before the restart that is meant
    // to find the folder taken.
    ringfall::testing::OtherCopy other(dir.path());
    ASSERT_TRUE(other.Locked());
    platform::LogCapture logs;
    Restart();
    Profile& p = profile();
    EXPECT_EQ(p.Level(), 12);
    EXPECT_FALSE(p.SavesProgress());
    p.SetLevel(13);
    Frames(2);
    EXPECT_EQ(SaveText(), before);
    EXPECT_EQ(logs.Count(platform::LogLevel::Warning), 1);
    EXPECT_EQ(logs.Count(platform::LogLevel::Warning, "keeps the progress and settings"), 1);
    // Closes the second copy while the lock is still held, so that it cannot gain the right to
    // write as it shuts down.
    engine.reset();
  }
  Restart();
  EXPECT_TRUE(profile().SavesProgress()) << "the other copy has quit";
  profile().AdvanceLevel();
  Frames(1);
  // The file still said 12, so advancing gives 13; the level set in the second copy was never
  // stored.
  EXPECT_EQ(SavedRecord()->level, 13);
}

TEST_F(ProfileTest, TheLastLevelStaysTheLast) {
  engine.reset();
  // The largest int is still a valid level, one below the value refused as damage. Advancing from
  // it must stay there and not overflow, or the next load would refuse or repair the record.
  WriteSaveText(Sealed(R"({"level":2147483647})"));
  Restart();
  profile().AdvanceLevel();
  EXPECT_EQ(profile().Level(), 2147483647);
  Frames(1);
  Restart();
  EXPECT_EQ(profile().Level(), 2147483647);
}

}  // namespace
}  // namespace ringfall::test
