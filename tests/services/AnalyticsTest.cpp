/*
 * Exercises the path an analytics event takes from the game to its sinks, and the log file behind
 * a sink. The first tests send events through Analytics, which holds a queue for each of its two
 * sinks until that sink is ready; readiness is the static GameManager::ServicesReady for the
 * primary sink and IsInitialized() for the app-events one. The middle tests build an EventLog
 * directly and check what is in memory against what is on disk under caps, failing writes, links
 * and scarce room. The last one posts a sink's batches to a loopback server. Queues and uploads
 * move only as frames are run, so the order of logging, setting flags and running frames matters.
 */
#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log/Debug.h"
#include "player/DiskRoom.h"
#include "services/Analytics.h"
#include "services/EventLog.h"
#include "services/ServicesFixture.h"
#include "services/SmallDisk.h"
#include "support/OtherCopy.h"

using namespace ringfall;
using platform::LogCapture;
using platform::LogLevel;
using ringfall::testing::LoopbackServer;
using ringfall::testing::ServicesTest;
using ringfall::testing::TickUntil;

namespace {

// Fakes that record what reaches them, and throw for events named "bad".
struct Seen {
  // The fakes hold a reference to the fixture's instance, so it has to outlive any call into them.
  // Keeping the two sinks apart lets a test compare the order within each.
  std::vector<std::string> primary, app;
};

class FakePrimary final : public services::PrimaryAnalyticsSink {
 public:
  explicit FakePrimary(Seen& s) : seen(s) {}
  void LogEvent(const std::string& name) override { Record(name); }
  void LogEvent(const std::string& name, const std::vector<services::AnalyticsParameter>& p) override {
    // Only the first parameter is recorded, and at() throws on an empty list, so a parameterised
    // call needs at least one. The pair place, SkinShop on "good" becomes "good(place=SkinShop)".
    Record(name + "(" + p.at(0).first + "=" + p.at(0).second + ")");
  }
  void SetUserProperty(const std::string&, const std::string&) override {}
  void SetUserId(const std::string&) override {}
  void SetAnalyticsCollectionEnabled(bool) override {}

 private:
  void Record(const std::string& e) {
    // rfind with position 0 matches only at the start, making this a prefix test. The throw comes
    // before the push, so a refused event leaves no trace in seen.
    if (e.rfind("bad", 0) == 0) throw std::runtime_error("sink refused " + e);
    seen.primary.push_back(e);
  }
  Seen& seen;
};

class FakeAppEvents final : public services::AppEventsSink {
 public:
  explicit FakeAppEvents(Seen& s) : seen(s) {}
  void Initialize() override {}
  bool IsInitialized() const override { return ready; }
  void LogAppEvent(const std::string& name, std::optional<float> value,
                   const std::optional<std::map<std::string, std::string>>&) override {
    if (name.rfind("bad", 0) == 0) throw std::runtime_error("sink refused " + name);
    // A "+" marks that a value to sum came along: "good+" had one, "after" had none. The
    // parameters are not recorded.
    seen.app.push_back(name + (value ? "+" : ""));
  }
  // Public so that a test decides when the sink counts as initialised; Initialize() leaves it
  // alone.
  bool ready = false;

 private:
  Seen& seen;
};

class AnalyticsTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // The flag is static and outlives a single test. It is cleared on both sides, so each test
    // starts with the primary queue holding its events, whatever ran before.
    GameManager::ServicesReady = false;
  }
  void TearDown() override {
    GameManager::ServicesReady = false;
    ServicesTest::TearDown();
  }
  FakeAppEvents& UseFakes() {
    auto& host = services::ServiceHost::Of(*engine);
    host.SetPrimarySink(std::make_unique<FakePrimary>(seen));
    auto app = std::make_unique<FakeAppEvents>(seen);
    // The reference is taken before the move, since app is null afterwards. The host owns the sink
    // from then on, so the reference is good only while the host keeps that sink.
    FakeAppEvents& kept = *app;
    host.SetAppEventsSink(std::move(app));
    return kept;
  }
  Seen seen;
};

}  // namespace

TEST_F(AnalyticsTest, EventsQueuedBeforeTheSinksAreReadyGoOutInOrderAfterward) {
  services::Configure(*engine, FastOptions());
  Analytics& a = *Analytics::Instance();
  a.LogEvent("level_1_start");
  a.LogEvent("ad_rw_shown", "place", "revive");
  a.LogEvent("level_1_failed");
  Frames(2);
  EXPECT_TRUE(Lines("primary").empty());
  // All three events wait in the queue and none has reached the primary file, although two frames
  // have passed: frames alone do not flush while ServicesReady is false.
  EXPECT_EQ(a.QueuedAnalyticsEvents(), 3u);

  GameManager::ServicesReady = true;
  // The primary sink is ready, so this event is written directly, while the three older ones wait
  // for the next frame. That makes the file order rate_5 and then the queue. The app-events sink
  // is not ready yet, so there the same event joins the queue as the fourth.
  a.LogEvent("rate_5");  // after readiness, before this frame's flush: goes out first
  Frames(1);
  auto primary = Lines("primary");
  ASSERT_EQ(primary.size(), 4u);
  EXPECT_EQ(primary[0]["name"], "rate_5");
  EXPECT_EQ(primary[1]["name"], "level_1_start");
  EXPECT_EQ(primary[2]["name"], "ad_rw_shown");
  EXPECT_EQ(primary[2]["params"]["place"], "revive");
  EXPECT_EQ(primary[3]["name"], "level_1_failed");
  EXPECT_TRUE(Lines("app-events").empty());

  // The app-events sink reports itself initialised half a second after it starts.
  auto& app = services::ServiceHost::Current().appEvents();
  app.Initialize();
  // At 60 frames a second, half a second is 30 frames: 25 fall short of it, and the 10 that follow
  // go past it.
  Frames(25);
  EXPECT_FALSE(app.IsInitialized());
  EXPECT_EQ(a.QueuedAppEvents(), 4u);
  Frames(10);
  EXPECT_TRUE(app.IsInitialized());
  EXPECT_EQ(a.QueuedAppEvents(), 0u);
  a.LogEvent("level_2_start");
  a.LogEvent("mini_cross_show", "id", "7");
  auto events = Lines("app-events");
  ASSERT_EQ(events.size(), 6u);
  // Here rate_5 comes fourth, not first as in the primary file, because this sink's queue took it
  // in the order it was logged.
  const char* names[] = {"level_1_start", "ad_rw_shown",   "level_1_failed",
                         "rate_5",        "level_2_start", "mini_cross_show"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(events[i]["name"], names[i]);
  // Queued events carry 1 to sum; a direct one without a parameter carries none.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(events[i]["value_to_sum"], 1.0) << i;
  EXPECT_TRUE(events[0]["params"].is_null());
  EXPECT_EQ(events[1]["params"]["place"], "revive");
  EXPECT_FALSE(events[4].contains("value_to_sum"));
  EXPECT_EQ(events[5]["value_to_sum"], 1.0);
  EXPECT_EQ(events[5]["params"]["id"], "7");
}

TEST_F(AnalyticsTest, ThrowingSinksAreLoggedAndTheEventsBehindStillGoOut) {
  LogCapture log;
  FakeAppEvents& app = UseFakes();
  Analytics& a = *Analytics::Instance();
  a.LogEvent("bad_one");
  a.LogEvent("good", "place", "SkinShop");
  GameManager::ServicesReady = true;
  app.ready = true;
  // This frame flushes both queues. bad_one is at the head of each and throws, and "good" behind
  // it must still go out. The two events after it take the direct path, so both paths are tested
  // with a throwing sink.
  Frames(1);
  a.LogEvent("bad_two");
  a.LogEvent("after");
  EXPECT_EQ(seen.primary, (std::vector<std::string>{"good(place=SkinShop)", "after"}));
  EXPECT_EQ(seen.app, (std::vector<std::string>{"good+", "after"}));
  // Two per sink: bad_one from the queue and bad_two from the direct call. The text stops at "bad"
  // so that it matches both.
  EXPECT_EQ(log.Count(LogLevel::Error, "primary sink failed: sink refused bad"), 2);
  EXPECT_EQ(log.Count(LogLevel::Error, "app-events sink failed: sink refused bad"), 2);
}

TEST_F(AnalyticsTest, QueuesKeepTheNewestEventsUpToTheirCap) {
  LogCapture log;
  FakeAppEvents& app = UseFakes();
  Analytics& a = *Analytics::Instance();
  // Five more than fit, so e0 to e4 are dropped and e5 becomes the oldest kept. Each queue drops
  // five events but warns once.
  const size_t n = Analytics::kMaxQueued + 5;
  for (size_t i = 0; i < n; ++i) a.LogEvent("e" + std::to_string(i));
  EXPECT_EQ(a.QueuedAnalyticsEvents(), Analytics::kMaxQueued);
  EXPECT_EQ(a.QueuedAppEvents(), Analytics::kMaxQueued);
  EXPECT_EQ(log.Count(LogLevel::Warning, "queue is full"), 2) << "one warning per queue";
  GameManager::ServicesReady = true;
  app.ready = true;
  Frames(1);
  ASSERT_EQ(seen.primary.size(), Analytics::kMaxQueued);
  EXPECT_EQ(seen.primary.front(), "e5");
  EXPECT_EQ(seen.primary.back(), "e" + std::to_string(n - 1));
  EXPECT_EQ(seen.app.front(), "e5+");
}

TEST_F(AnalyticsTest, SinkFilesDropTheirOldestLinesAtTheCapAndSkipACutShortLine) {
  LogCapture log;
  services::EventLogSettings s;
  s.sinkName = "primary";
  s.file = dir.path() / "analytics" / "primary.jsonl";
  s.maxBytes = 2000;
  {
    services::EventLog events(*engine, s);
    // A line such as {"name":"event_299"} takes at least 20 bytes, so 300 of them come to about 6
    // KB, three times the cap. Old lines have to go, yet a single warning is expected.
    for (int i = 0; i < 300; ++i) events.Append({{"name", "event_" + std::to_string(i)}});
  }
  auto text = platform::Files::ReadText(s.file);
  ASSERT_TRUE(text);
  EXPECT_LE(text->size(), 2000u) << *text;
  EXPECT_EQ(text->find("\"event_0\""), std::string::npos);
  EXPECT_NE(text->find("\"event_299\""), std::string::npos);
  EXPECT_EQ(log.Count(LogLevel::Warning, "reached its cap"), 1);

  // A fragment without a closing quote or newline, as a run that ends in mid-write would leave.
  // The next event must not be glued to it, or neither would parse; the fragment must also not
  // count as a line, so event_299 stays the one before next_run.
  platform::Files::AppendText(s.file, "{\"name\":\"cut sh");
  services::EventLog reopened(*engine, s);
  reopened.Append({{"name", "next_run"}});
  auto lines = Lines("primary");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back()["name"], "next_run");
  EXPECT_EQ(lines[lines.size() - 2]["name"], "event_299");
}

// The log files of the copy of the game that holds the data folder are its own: a
// second copy keeps its events in memory and never reads or rewrites them.
TEST_F(AnalyticsTest, ASecondCopyNeverTouchesTheHoldersLogs) {
  const auto folder = dir.path() / "held";
  std::filesystem::create_directories(folder / "analytics");
  ringfall::testing::OtherCopy holder(folder);
  ASSERT_TRUE(holder.Locked());
  services::EventLogSettings s;
  s.sinkName = "primary";
  s.file = folder / "analytics" / "primary.jsonl";
  s.dataFolder = folder;
  s.maxBytes = 300;
  // The last line is cut short on purpose: a second copy that trimmed, repaired or rewrote the
  // file would change these bytes, and the comparison below would show it.
  const std::string holders = "{\"name\":\"holder_1\"}\n{\"name\":\"cut";
  ASSERT_TRUE(platform::Files::WriteText(s.file, holders));
  LogCapture log;
  services::EventLog second(*engine, s);
  EXPECT_FALSE(second.KeepsFile());
  for (int i = 0; i < 40; ++i) second.Append({{"name", "second_" + std::to_string(i)}});
  EXPECT_EQ(platform::Files::ReadText(s.file), holders);
  EXPECT_GT(second.LineCount(), 0u) << "its own events, in memory under the same cap";
  // Forty lines of at least 19 bytes pass the 300-byte cap more than twice over, so the oldest
  // must have been dropped from memory too.
  EXPECT_LT(second.LineCount(), 40u);
}

// Appending never follows a link planted at the log's path, at start or later.
TEST_F(AnalyticsTest, ALinkAtTheLogsPathIsNeverWrittenThrough) {
  services::EventLogSettings s;
  s.sinkName = "primary";
  s.file = dir.path() / "analytics" / "primary.jsonl";
  std::filesystem::create_directories(s.file.parent_path());
  const auto outside = dir.path() / "outside.txt";
  ASSERT_TRUE(platform::Files::WriteText(outside, "outside\n"));
  for (bool atStart : {true, false}) {
    SCOPED_TRACE(atStart ? "planted before the start" : "planted during the run");
    // Clears what the previous round left. remove() takes away a link itself and not its target,
    // and create_symlink throws if something is already at the path.
    std::filesystem::remove(s.file);
    if (atStart) std::filesystem::create_symlink(outside, s.file);
    LogCapture log;
    services::EventLog events(*engine, s);
    // This works only because opening the log creates no file at its path; the first Append does.
    if (!atStart) std::filesystem::create_symlink(outside, s.file);
    events.Append({{"name", "one"}});
    events.Append({{"name", "two"}});
    EXPECT_EQ(platform::Files::ReadText(outside), "outside\n");
    // The link has to be replaced by a regular file. Refusing to write would also spare the
    // outside file, but would lose the events.
    EXPECT_FALSE(std::filesystem::is_symlink(s.file));
    EXPECT_NE(Lines("primary").size(), 0u);
    EXPECT_EQ(Lines("primary").back()["name"], "two");
  }
}

// On a full disk every event fails to be written: that is said once per cause,
// and again only after a write has worked in between.
TEST_F(AnalyticsTest, AWriteFailureIsToldOncePerCause) {
  services::EventLogSettings s;
  s.sinkName = "primary";
  s.file = dir.path() / "analytics" / "primary.jsonl";
  bool full = true;
  // The hook fails steps on the log's own file name only. It captures full by reference, so the
  // flag below switches the fault on and off, and the hook must be removed before full goes out of
  // scope.
  platform::Files::SetFaultHook(
      [&](platform::FileStep, const std::filesystem::path& p) { return full && p.filename() == "primary.jsonl"; });
  LogCapture log;
  services::EventLog events(*engine, s);
  for (int i = 0; i < 126; ++i) events.Append({{"name", "e" + std::to_string(i)}});
  EXPECT_EQ(log.Count(LogLevel::Warning, "cannot write"), 1);
  full = false;
  // This write succeeds and so ends the first run of failures; the next failure is reported anew,
  // which makes the second warning.
  events.Append({{"name", "room again"}});
  full = true;
  events.Append({{"name", "full again"}});
  platform::Files::SetFaultHook(nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, "cannot write"), 2);
  // 126 events, then "room again" and "full again", make 128: a failed write drops nothing from
  // memory.
  EXPECT_EQ(events.LineCount(), 128u) << "kept in memory meanwhile";
}

// Each failure names its own cause, also when the write that failed was the
// rewrite of the whole file (a folder at the log's path fails there).
TEST_F(AnalyticsTest, AFolderInPlaceOfTheLogIsNamedAsTheCause) {
  services::EventLogSettings s;
  s.sinkName = "primary";
  s.file = dir.path() / "analytics" / "primary.jsonl";
  std::filesystem::create_directories(s.file);
  LogCapture log;
  services::EventLog events(*engine, s);
  events.Append({{"name", "one"}});
  events.Append({{"name", "two"}});
  // Both events fail for the same reason, so the cause is named once. The error text must be that
  // of the failed step itself, hence the check against "unknown error" as well.
  EXPECT_EQ(log.Count(LogLevel::Warning, "cannot write " + s.file.string() + " (" + std::strerror(EISDIR) + ")"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "unknown error"), 0);
  EXPECT_EQ(events.LineCount(), 2u);
}

// The progress comes first: the log stops short of the room it leaves free on
// its disk, keeps its events in memory meanwhile, and writes them all once there
// is room again.
TEST_F(AnalyticsTest, TheLogLeavesItsReserveFreeAndIsWrittenWholeOnceThereIsRoom) {
  services::EventLogSettings s;
  s.sinkName = "primary";
  s.file = dir.path() / "analytics" / "primary.jsonl";
  s.diskReserve = 64u << 10;
  ringfall::testing::SmallDisk disk(dir.path(), 96u << 10);
  LogCapture log;
  services::EventLog events(*engine, s);
  const std::string pad(200, 'x');
  // The disk has 96 KiB and 64 KiB stay reserved, which leaves 32 KiB for the log. With the
  // padding a line takes over 220 bytes, so fewer than 150 of the 1000 events can reach the file.
  for (int i = 0; i < 1000; ++i) events.Append({{"name", "e" + std::to_string(i)}, {"pad", pad}});
  EXPECT_GE(disk.capacity - disk.Used(), s.diskReserve) << "the reserve is left free";
  EXPECT_EQ(events.LineCount(), 1000u) << "kept in memory meanwhile";
  const size_t written = Lines("primary").size();
  EXPECT_GT(written, 20u);
  EXPECT_LT(written, 1000u);
  EXPECT_EQ(log.Count(LogLevel::Warning, "is nearly full"), 1);

  disk.capacity = 4u << 20;
  // One event is enough to bring the whole backlog to disk: the 1000 in memory and this one give
  // 1001 lines, from e0 on. The one after it adds exactly one line, so nothing is written twice.
  events.Append({{"name", "room again"}});
  auto lines = Lines("primary");
  ASSERT_EQ(lines.size(), 1001u);
  EXPECT_EQ(lines.front()["name"], "e0");
  EXPECT_EQ(lines.back()["name"], "room again");
  events.Append({{"name", "appended"}});
  EXPECT_EQ(Lines("primary").size(), 1002u);
  EXPECT_EQ(log.Count(LogLevel::Warning, "is nearly full"), 1) << "said once a run";
}

// A save that finds no room asks the logs of its data folder for it: each gives
// up its file at once and its oldest half of lines, and writes the rest again
// at its next event.
TEST_F(AnalyticsTest, ForASaveWithoutRoomTheLogGivesUpItsFileAndItsOldestHalf) {
  services::EventLogSettings s;
  s.sinkName = "primary";
  s.file = dir.path() / "analytics" / "primary.jsonl";
  s.dataFolder = dir.path();
  {
    services::EventLog events(*engine, s);
    // Names run from e100 to e199. Giving up the oldest 50 removes e100 to e149, so e150 leads the
    // file once the next event writes it again.
    for (int i = 0; i < 100; ++i) events.Append({{"name", "e" + std::to_string(100 + i)}});
    EXPECT_FALSE(DiskRoom::Free(dir.path() / "elsewhere")) << "another folder's save asks nothing of it";
    LogCapture log;
    // True means that some log gave up room. The file is gone at once, but the newer 50 lines live
    // on in memory only until the next Append.
    ASSERT_TRUE(DiskRoom::Free(dir.path()));
    EXPECT_FALSE(platform::Files::Exists(s.file)) << "its room is free at once";
    EXPECT_EQ(events.LineCount(), 50u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "gives up its file and its 50 oldest events"), 1);

    events.Append({{"name", "after"}});
    auto lines = Lines("primary");
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(lines.front()["name"], "e150");
    EXPECT_EQ(lines.back()["name"], "after");
  }
  // The log's lifetime ended with the block above, so it must no longer be among those asked; a
  // call into it would reach a destroyed object.
  EXPECT_FALSE(DiskRoom::Free(dir.path())) << "a log that is gone is not asked";

  const auto held = dir.path() / "held";
  std::filesystem::create_directories(held / "analytics");
  ringfall::testing::OtherCopy holder(held);
  ASSERT_TRUE(holder.Locked());
  s.file = held / "analytics" / "primary.jsonl";
  s.dataFolder = held;
  ASSERT_TRUE(platform::Files::WriteText(s.file, "{\"name\":\"holder\"}\n"));
  services::EventLog second(*engine, s);
  EXPECT_FALSE(DiskRoom::Free(held)) << "a second copy gives up nothing of the holder's";
  EXPECT_TRUE(platform::Files::Exists(s.file));
}

// A log far over its cap (left by another build, or by hand) keeps its newest
// lines up to the cap, from a whole line on.
TEST_F(AnalyticsTest, AnOversizedLogKeepsItsNewestLines) {
  services::EventLogSettings s;
  s.sinkName = "primary";
  s.file = dir.path() / "analytics" / "primary.jsonl";
  s.maxBytes = 1u << 20;
  std::string big;
  for (int i = 0; big.size() < (5u << 20); ++i) big += "{\"name\":\"old_" + std::to_string(i) + "\"}\n";
  std::filesystem::create_directories(s.file.parent_path());
  ASSERT_TRUE(platform::Files::WriteText(s.file, big));
  // A line has a single opening brace, so the last one found starts the last line. The text taken
  // includes its newline, so the check at the end also proves that the file ends on a whole line.
  const std::string last = big.substr(big.rfind('{', big.size() - 2));
  {
    // Opened and closed without an event: loading alone has to cut the file. Lines are about 22
    // bytes, so 1 MiB holds over 40000 of them, well above the 10000 asked for.
    services::EventLog events(*engine, s);
    EXPECT_GT(events.LineCount(), 10000u);
  }
  auto text = platform::Files::ReadText(s.file);
  ASSERT_TRUE(text);
  EXPECT_LE(text->size(), s.maxBytes);
  EXPECT_GT(text->size(), s.maxBytes / 2);
  EXPECT_EQ(text->substr(0, 9), "{\"name\":\"");
  EXPECT_EQ(text->substr(text->size() - last.size()), last);
}

TEST_F(AnalyticsTest, UploadedBatchesLeaveTheFileOnlyAfterA2xx) {
  // The handler runs on the server's threads and uses these three by reference. Declared before
  // the server, they are destroyed after it.
  std::mutex m;
  std::vector<std::string> bodies;
  std::atomic<int> posts{0};
  LoopbackServer server([&](httplib::Server& s) {
    s.Post("/collect", [&](const httplib::Request& q, httplib::Response& r) {
      {
        std::lock_guard<std::mutex> lock(m);
        bodies.push_back(q.body);
      }
      // The first post gets a 500 and later ones a 200. The body is stored before posts goes up,
      // so a test that sees posts at 1 can rely on bodies[0].
      r.status = posts++ == 0 ? 500 : 200;
    });
  });
  auto o = FastOptions();
  o.analyticsUrl = server.Url("/collect");
  o.retryDelay = 0.1f;
  o.uploadInterval = 0.f;
  services::Configure(*engine, o);
  auto& sink = services::ServiceHost::Current().primarySink();
  // Logged straight to the sink, past the queues of Analytics, so ServicesReady plays no part. No
  // frame runs between the three calls, so they travel in one batch.
  sink.LogEvent("level_1_start");
  sink.LogEvent("level_1_complete");
  sink.LogEvent("rate_4", {{"stars", "4"}});

  ASSERT_TRUE(TickUntil(*engine, [&] { return posts.load() >= 1; }));
  // Two frames let the 500 be handled but are shorter than the retry delay: about 0.03 s against
  // 0.1 s.
  Frames(2);
  EXPECT_EQ(Lines("primary").size(), 3u) << "kept after the 500";
  // The count rises on the server before its answer is back, so the wait is also for the file to
  // empty, which happens only once the 200 has been handled.
  ASSERT_TRUE(TickUntil(*engine, [&] { return posts.load() >= 2 && Lines("primary").empty(); }));

  std::lock_guard<std::mutex> lock(m);
  auto batch = nlohmann::json::parse(bodies[1]);
  EXPECT_EQ(batch["sink"], "primary");
  ASSERT_EQ(batch["events"].size(), 3u);
  EXPECT_EQ(batch["events"][0]["name"], "level_1_start");
  EXPECT_EQ(batch["events"][2]["params"]["stars"], "4");
  EXPECT_EQ(bodies[0], bodies[1]) << "the same batch is sent again";
}
