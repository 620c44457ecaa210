/*
 * Drives the mini cross-promotion manager against a test server and a cache folder, from Init with
 * an address and a version to the item picked for showing. The tests serve a catalogue, call Init
 * and tick the engine until the list is in or the search is over, then check item order, cached
 * files, stored version and request counts. Restart stands for the next launch: the cache, the
 * stored version and the server's counts carry over it, and the tests with several starts rest on
 * that. The last test calls the catalogue reader directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/log/Debug.h"
#include "services/MiniXPromoItem.h"
#include "services/XPromoFixture.h"

using namespace ringfall;
using namespace ringfall::platform;
using ringfall::testing::TickUntil;
using ringfall::testing::XPromoCatalogue;
using ringfall::testing::XPromoItem;
using ringfall::testing::XPromoTest;
using State = MiniXPromoManager::State;
using Velmar::IsBareFileName;
using Velmar::kMaxCatalogueBytes;
using Velmar::ReadMiniXPromoList;

namespace {

using CatalogueTest = XPromoTest;

// Gives -1 when no catalogue was stored, which is below the versions used here, so a first Init
// always sees a newer one.
int CachedVersion() { return PlayerPrefs::GetInt(MiniXPromoManager::MINI_XPROMO_CONFIG_VERSION, -1); }

// The items are listed with priorities 3, 1 and 0. A lower number comes first and 0 switches an
// item off, so the list becomes early, late.
TEST_F(CatalogueTest, NewerVersionIsDownloadedAndCachedThenReadFromTheCacheWithoutNetwork) {
  const std::string doc = XPromoCatalogue({XPromoItem("late", "late.mp4", Url("/v/late.mp4"), 1, 3),
                                           XPromoItem("early", "early.mp4", Url("/v/early.mp4"), 1, 1),
                                           XPromoItem("off", "off.mp4", Url("/v/off.mp4"), 1, 0)});
  Serve("/catalogue", doc);
  Serve("/v/early.mp4", clipBytes);
  Manager().Init(Url("/catalogue"), 3);
  ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().state == State::Found; }));
  // Inactive items dropped, the rest by priority; the first one's video downloaded.
  EXPECT_EQ(Ids(), (std::vector<std::string>{"early", "late"}));
  EXPECT_EQ(Manager().ShowableOne()->id, "early");
  EXPECT_EQ(Files::ReadText(Cache("Config.json")), doc);
  EXPECT_EQ(Files::ReadText(Cache("early.mp4")), clipBytes);
  // The file beside the video holds the item's version, and the search compares it to tell whether
  // the cached video is current.
  EXPECT_EQ(Files::ReadText(Cache("early.mp4.version")), "1");
  EXPECT_EQ(CachedVersion(), 3);
  // The search stops at the first item it can show, so the second one's video is not asked for.
  EXPECT_EQ(Hits("/v/late.mp4"), 0);

  // Same version next start: no download, the cache is read and the video is there.
  Restart();
  Manager().Init(Url("/catalogue"), 3);
  // Checked without a tick in between: a catalogue from the cache is read inside Init, while a
  // download needs frames.
  EXPECT_EQ(Ids(), (std::vector<std::string>{"early", "late"}));
  ASSERT_TRUE(Searched());
  EXPECT_EQ(Manager().showableOne->id, "early");
  // Still the counts of the first start, so neither the catalogue nor the video was asked for
  // again.
  EXPECT_EQ(Hits("/catalogue"), 1);
  EXPECT_EQ(Hits("/v/early.mp4"), 1);

  // A newer version while the network is down: the cached one.
  Restart();
  Manager().Init(ringfall::testing::RefusedUrl("/catalogue"), 4);
  ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().xpromoList != nullptr; }));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"early", "late"}));
  // The failed download leaves the stored version at 3, so version 4 still counts as newer at the
  // next start.
  EXPECT_EQ(CachedVersion(), 3);
}

TEST_F(CatalogueTest, VersionOneOrNoAddressUsesTheEmbeddedCatalogue) {
  Serve("/catalogue", XPromoCatalogue({XPromoItem("remote", "remote.mp4", Url("/v/r.mp4"), 1, 1)}));
  // Nothing is stored yet, so even version 1 is above the -1 and gets downloaded once.
  Manager().Init(Url("/catalogue"), 1);
  ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().xpromoList != nullptr; }));
  EXPECT_EQ(Ids(), std::vector<std::string>{"remote"});
  EXPECT_EQ(CachedVersion(), 1);
  // Version 1 is the game's own: the cached copy is never read.
  Restart();
  Manager().Init(Url("/catalogue"), 1);
  EXPECT_EQ(Ids(), std::vector<std::string>{"embedded"});
  Restart();
  // Without an address the version does not matter: 7 is newer than the stored 1, yet there is
  // nowhere to fetch from.
  Manager().Init("", 7);
  EXPECT_EQ(Ids(), std::vector<std::string>{"embedded"});
  ASSERT_TRUE(Searched());
  // An embedded item is available at once, installed or not.
  EXPECT_EQ(Manager().showableOne->file, "XPromo/Mini/embedded.mp4");
}

TEST_F(CatalogueTest, CatalogueThatDoesNotReadFallsBackToTheLocalOne) {
  const std::string good = XPromoCatalogue({XPromoItem("cached", "c.mp4", Url("/v/c.mp4"), 1, 1)});
  Serve("/catalogue", good);
  Manager().Init(Url("/catalogue"), 2);
  ASSERT_TRUE(TickUntil(*engine, [&] { return CachedVersion() == 2; }));
  ASSERT_TRUE(Searched());
  // Text that is no JSON, a list at the top level, items that are not a list, and an empty body.
  for (const char* bad : {"not json", "[1,2]", R"({"items":7})", ""}) {
    Restart();
    Serve("/catalogue", bad);
    LogCapture log;
    // Each pass downloads anew: a document that does not read leaves the stored version at 2, so 3
    // stays newer.
    Manager().Init(Url("/catalogue"), 3);
    ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().xpromoList != nullptr; })) << bad;
    EXPECT_EQ(Ids(), std::vector<std::string>{"cached"}) << bad;
    // The cached copy may be replaced only once the new document has been read. Otherwise one bad
    // answer would cost the good catalogue.
    EXPECT_EQ(Files::ReadText(Cache("Config.json")), good) << bad;
    EXPECT_EQ(CachedVersion(), 2) << bad;
    EXPECT_GE(log.Count(LogLevel::Warning, "does not read"), 1) << bad;
    ASSERT_TRUE(Searched()) << bad;
  }
}

TEST_F(CatalogueTest, CleanUpDeletesOnlyTheDroppedItemsVideos) {
  // The cached copy is the served text as it came, so it still names ../save.dat. The clean-up
  // reads it at the next change of catalogue and must refuse that path again.
  Serve("/catalogue", XPromoCatalogue({XPromoItem("kept", "kept.mp4", Url("/v/k"), 1, 1),
                                       XPromoItem("gone", "gone.mp4", Url("/v/g"), 1, 2),
                                       XPromoItem("sneaky", "../save.dat", Url("/v/s"), 1, 3)}));
  Manager().Init(Url("/catalogue"), 2);
  ASSERT_TRUE(TickUntil(*engine, [&] { return CachedVersion() == 2; }));
  ASSERT_TRUE(Searched());
  // Both videos downloaded before, and another file of the folder.
  for (const char* f : {"kept.mp4", "gone.mp4", "other.txt"}) Files::WriteText(Cache(f), "x");
  // A video and its version file go together: one left without the other would mislead the next
  // search.
  for (const char* f : {"kept.mp4.version", "gone.mp4.version"}) Files::WriteText(Cache(f), "1");
  Files::WriteText(dir.path() / "save.dat", "profile");

  Restart();
  Serve("/catalogue", XPromoCatalogue({XPromoItem("kept", "kept.mp4", Url("/v/k"), 1, 1)}));
  Manager().Init(Url("/catalogue"), 3);
  ASSERT_TRUE(TickUntil(*engine, [&] { return CachedVersion() == 3; }));
  ASSERT_TRUE(Searched());
  EXPECT_TRUE(Files::Exists(Cache("kept.mp4")));
  EXPECT_TRUE(Files::Exists(Cache("kept.mp4.version")));
  EXPECT_FALSE(Files::Exists(Cache("gone.mp4")));
  EXPECT_FALSE(Files::Exists(Cache("gone.mp4.version")));
  // The clean-up goes by the names in the old catalogue, not by what lies in the folder, so a file
  // that no item named stays.
  EXPECT_TRUE(Files::Exists(Cache("other.txt")));
  EXPECT_EQ(Files::ReadText(dir.path() / "save.dat"), "profile");
}

TEST_F(CatalogueTest, HostileFileNamesAreDroppedAndNothingOutsideTheCacheIsTouched) {
  const std::string outside = (dir.path() / "outside.mp4").string();
  // Steps to the parent folder, an absolute path, both kinds of separator, the two dot names, an
  // empty and a hidden name, one that is too long and one with a colon.
  const std::vector<std::string> names = {"../save.dat",         outside,  "a/b", "..", ".", "", ".hidden",
                                          std::string(300, 'a'), "a\\\\b", "c:x"};
  Files::WriteText(dir.path() / "save.dat", "profile");
  Serve("/v/x", "EVIL");
  for (const std::string& name : names) {
    Restart();
    // The second item shows that a bad name costs only its own item, not the whole catalogue.
    Serve("/catalogue", XPromoCatalogue({XPromoItem("bad", name, Url("/v/x"), 1, 1),
                                         XPromoItem("good", "good.mp4", Url("/v/x"), 1, 2)}));
    LogCapture log;
    Manager().Init(Url("/catalogue"), 10);
    ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().xpromoList != nullptr; })) << name;
    ASSERT_TRUE(Searched()) << name;
    EXPECT_EQ(Ids(), std::vector<std::string>{"good"}) << name;
    EXPECT_GE(log.Count(LogLevel::Warning, "item 'bad' dropped: its file name is not a plain name"), 1) << name;
    EXPECT_EQ(Files::ReadText(dir.path() / "save.dat"), "profile") << name;
    EXPECT_FALSE(Files::Exists(outside)) << name;
    // Forgets the stored version, so that 10 is newer again in the next pass. Otherwise Init would
    // read the cached catalogue and the next name would not be tested.
    PlayerPrefs::SetInt(MiniXPromoManager::MINI_XPROMO_CONFIG_VERSION, -1);
  }
  // The longest name allowed is 100 characters.
  EXPECT_TRUE(IsBareFileName(std::string(100, 'a')));
  EXPECT_FALSE(IsBareFileName(std::string(101, 'a')));
}

// A downloaded item may not take a name the cache keeps for itself: its video
// would overwrite the cached catalogue (never fetched again at that version) or
// a version file, or be swept at the next start as a temporary.
TEST_F(CatalogueTest, NamesOfTheCachesOwnFilesAreRefusedLikePaths) {
  Serve("/v/x", "EVIL");
  Serve("/v/good", clipBytes);
  int version = 10;
  // The catalogue's own name in two spellings, as case must not matter, then a version file and
  // two forms of temporary file.
  for (const std::string name : {"Config.json", "config.JSON", "good.mp4.version", "x.tmp", "x.mp4.tmp-1-2-3"}) {
    SCOPED_TRACE(name);
    Restart();
    const std::string doc = XPromoCatalogue(
        {XPromoItem("bad", name, Url("/v/x"), 1, 1), XPromoItem("good", "good.mp4", Url("/v/good"), 1, 2)});
    Serve("/catalogue", doc);
    LogCapture log;
    // Counts up from 11, so each pass has a newer catalogue to download.
    Manager().Init(Url("/catalogue"), ++version);
    ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().state == State::Found; }));
    EXPECT_EQ(Ids(), std::vector<std::string>{"good"});
    EXPECT_EQ(log.Count(LogLevel::Warning, "item 'bad' dropped: its file name is one of the cache's own"), 1);
    EXPECT_EQ(Hits("/v/x"), 0);
    Frames(2);
    EXPECT_EQ(Files::ReadText(Cache("Config.json")), doc);
    EXPECT_EQ(Files::ReadText(Cache("good.mp4.version")), "1");
    // The next start reads the cached catalogue, the video still there.
    Restart();
    // The same version again, so this reads the cached text, which still holds the bad item.
    Manager().Init(Url("/catalogue"), version);
    ASSERT_TRUE(Searched());
    EXPECT_EQ(Manager().showableOne->id, "good");
  }
  // One request over all the passes: the video's version stays 1, so a new catalogue alone does
  // not fetch it again.
  EXPECT_EQ(Hits("/v/good"), 1);

  // An old cached catalogue that had such a name deletes nothing of the cache for it.
  Restart();
  // Written by hand, as if cached before such names were refused. The new catalogue drops "old",
  // and deleting its file would take the version file of "good", whose video would then be fetched
  // again.
  ASSERT_TRUE(Files::WriteText(Cache("Config.json"),
                               XPromoCatalogue({XPromoItem("good", "good.mp4", Url("/v/good"), 1, 2),
                                                XPromoItem("old", "good.mp4.version", Url("/v/x"), 1, 1)})));
  Serve("/catalogue", XPromoCatalogue({XPromoItem("good", "good.mp4", Url("/v/good"), 1, 2)}));
  Manager().Init(Url("/catalogue"), ++version);
  ASSERT_TRUE(TickUntil(*engine, [&] { return CachedVersion() == version; }));
  EXPECT_EQ(Files::ReadText(Cache("good.mp4.version")), "1");
  // Only the whole name is reserved, so a video whose name merely starts with it is accepted.
  EXPECT_TRUE(Velmar::IsVideoFileName("config.json.mp4"));
}

TEST_F(CatalogueTest, SearchGoesByPrioritySkipsInstalledAppsAndFailedDownloads) {
  // One byte over the limit for a video.
  const std::string big(MiniXPromoItem::kMaxVideoBytes + 1, 'v');
  Serve("/v/big", big);
  Serve("/v/ok", clipBytes);
  Serve("/catalogue", XPromoCatalogue({XPromoItem("ok", "ok.mp4", Url("/v/ok"), 1, 9),
                                       XPromoItem("missing", "missing.mp4", Url("/v/missing"), 1, 2),
                                       XPromoItem("installed", "inst.mp4", Url("/v/inst"), 1, 1, "com.test.installed"),
                                       XPromoItem("big", "big.mp4", Url("/v/big"), 1, 3),
                                       XPromoItem("badurl", "b.mp4", "javascript:alert(1)", 1, 1)}));
  Device::SetInstalledApps(std::vector<std::string>{"com.test.installed"});
  Manager().Init(Url("/catalogue"), 2);
  ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().state == State::Found; }));
  // The item with the script address is gone from the list. The one for an installed app stays in
  // it and is passed over only by the search.
  EXPECT_EQ(Ids(), (std::vector<std::string>{"installed", "missing", "big", "ok"}));
  EXPECT_EQ(Manager().showableOne->id, "ok");
  EXPECT_EQ(Hits("/v/inst"), 0);
  // A failed download is tried once, then the search goes on to the next priority: 2 fails, 3 is
  // too big, 9 is shown.
  EXPECT_EQ(Hits("/v/missing"), 1);
  EXPECT_EQ(Hits("/v/big"), 1);
  // Refused downloads leave nothing behind that counts as available.
  EXPECT_FALSE(Files::Exists(Cache("big.mp4")));
  EXPECT_FALSE(Files::Exists(Cache("missing.mp4.version")));
  EXPECT_TRUE(Files::Exists(Cache("ok.mp4.version")));
}

TEST_F(CatalogueTest, OldVersionFileMeansDownloadAgainAndOneSearchRunsAtATime) {
  Files::CreateDirectories(Cache(""));
  Files::WriteText(Cache("a.mp4"), "old");
  // The cached video is version 1 and the catalogue asks for 2, so having the file is not enough.
  Files::WriteText(Cache("a.mp4.version"), "1");
  Serve("/catalogue", XPromoCatalogue({XPromoItem("a", "a.mp4", Url("/v/a"), 2, 1)}));
  Serve("/v/a", clipBytes);
  Manager().Init(Url("/catalogue"), 2);
  // Stops while the download is still running, so that the calls below meet a search in progress.
  ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().state == State::Finding; }));
  // Resumes while the search runs start no second one.
  engine->SetPaused(true);
  engine->SetPaused(false);
  Manager().FindAppropriate();
  ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().state == State::Found; }));
  EXPECT_EQ(Hits("/v/a"), 1);
  EXPECT_EQ(Files::ReadText(Cache("a.mp4")), clipBytes);
  EXPECT_EQ(Files::ReadText(Cache("a.mp4.version")), "2");
  // From Found, a resume searches again from the first item, which is now available.
  engine->SetPaused(false);
  EXPECT_EQ(Manager().state, State::Found);
  EXPECT_EQ(Hits("/v/a"), 1);
}

// The cached videos stay under the cap: the oldest go first when a download
// passes it, never the video just fetched.
TEST_F(CatalogueTest, TheVideoCacheKeepsUnderItsCapOldestFirst) {
  namespace fs = std::filesystem;
  Files::CreateDirectories(Cache(""));
  const auto now = fs::file_time_type::clock::now();
  const char* old[] = {"oldest.mp4", "older.mp4", "old.mp4"};
  for (int i = 0; i < 3; ++i) {
    // Sparse: the size counts, not the disk it takes.
    Files::WriteText(Cache(old[i]), "");
    // Three files of 25 MiB make 75. The new clip takes the cache past its cap, and removing one
    // file must bring it back under.
    fs::resize_file(Cache(old[i]), 25u << 20);
    Files::WriteText(Cache(std::string(old[i]) + ".version"), "1");
    // Set after the resize, which changes the time as well. The files are 10, 9 and 8 hours old in
    // the order of the names.
    fs::last_write_time(Cache(old[i]), now - std::chrono::hours(10 - i));
  }
  Serve("/v/new", clipBytes);
  Serve("/catalogue", XPromoCatalogue({XPromoItem("new", "new.mp4", Url("/v/new"), 1, 1),
                                       XPromoItem("oldest", "oldest.mp4", Url("/v/oldest"), 1, 2)}));
  Manager().Init(Url("/catalogue"), 2);
  ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().state == State::Found; }));
  EXPECT_EQ(Manager().showableOne->id, "new");
  EXPECT_FALSE(Files::Exists(Cache("oldest.mp4")));
  EXPECT_FALSE(Files::Exists(Cache("oldest.mp4.version")));
  // The items are sorted by priority, so index 1 is "oldest". Its flag has to fall with its file,
  // or the search would pick a video that is gone.
  EXPECT_FALSE(Manager().xpromoList->items[1]->Available) << "an evicted video is downloaded again when needed";
  // Eviction stops as soon as the size fits, so the two younger files stay.
  EXPECT_TRUE(Files::Exists(Cache("older.mp4")));
  EXPECT_TRUE(Files::Exists(Cache("old.mp4")));
  EXPECT_TRUE(Files::Exists(Cache("new.mp4")));
}

TEST_F(CatalogueTest, DocumentReaderTakesMissingAndMistypedMembersAsEmpty) {
  // A number as id reads as empty and a string as version reads as 0, while the valid priority is
  // kept. The bare 7 still makes an item, with each member at its default.
  auto list = ReadMiniXPromoList(R"({"items":[{"id":5,"version":"3","priority":2,"extra":[1]}, 7], "more":1})");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->items.size(), 2u);
  EXPECT_EQ(list->items[0]->id, "");
  EXPECT_EQ(list->items[0]->version, 0);
  EXPECT_EQ(list->items[0]->priority, 2);
  EXPECT_EQ(list->items[1]->priority, 0);
  // Missing items give an empty catalogue, but items of the wrong type make the whole document
  // fail.
  EXPECT_TRUE(ReadMiniXPromoList("{}")->items.empty());
  EXPECT_FALSE(ReadMiniXPromoList(R"({"items":{}})"));
  EXPECT_FALSE(ReadMiniXPromoList(std::string(kMaxCatalogueBytes + 1, ' ')));
  auto huge = ReadMiniXPromoList(R"({"items":[{"version":99999999999,"priority":-99999999999}]})");
  ASSERT_TRUE(huge);
  // A number too big for an int becomes 0 instead of wrapping around, which would give 1215752191
  // here.
  EXPECT_EQ(huge->items[0]->version, 0);
}

}  // namespace
