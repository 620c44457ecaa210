/*
 * Starts the game's services against loopback servers, local documents and dead addresses, and
 * checks which values end up in Config. They can come from a fetch, from the values kept by an
 * earlier fetch, from the registered remote defaults, or from Config's own constructor when the
 * services are unavailable. A test sets the options, calls StartServices, waits for ConfigsLoaded
 * and only then reads Config. Restarted runs share one data folder, so the kept values and the
 * player's choices carry over between them. Analytics is checked through the lines its sinks
 * write, and log messages tell apart outcomes that leave equal values.
 */
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/Device.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/log/Debug.h"
#include "player/Preference.h"
#include "services/Analytics.h"
#include "services/LocalRemoteConfig.h"
#include "services/ServicesFixture.h"

using namespace ringfall;
using platform::LogCapture;
using platform::LogLevel;
using ringfall::testing::LoopbackServer;
using ringfall::testing::ServicesTest;

namespace {
// Mixes value kinds on purpose: real booleans, a boolean written as a string, a number past 32
// bits and an array. One entry that is refused or not understood must not keep the others from
// landing.
constexpr const char* kDocument = R"({"new_level_design":true,"jump_low":0.25,"games_for_rating":4294967306,
  "show_score":"true","max_layers":200,"level_test":true,"unknown_key":[1,2]})";

// The handlers copy the body and the status, so they outlive this call. The counter is shared by
// pointer: it must live longer than the server, and it is atomic because requests are handled off
// the test's thread.
LoopbackServer::Routes Serve(std::string body, std::atomic<int>* hits = nullptr, int status = 200) {
  return [=](httplib::Server& s) {
    s.Get("/config.json", [=](const httplib::Request&, httplib::Response& r) {
      if (hits) ++*hits;
      r.status = status;
      r.set_content(body, "application/json");
    });
  };
}

// The values of a start that had no remote values but the registered defaults.
void ExpectRemoteDefaults(const Config& c, const std::string& what) {
  // Initialized is true even after a failed fetch, since the registered defaults were still read
  // into Config. The jump height of 0.18 shows that, as the constructor's value is 0.3.
  EXPECT_TRUE(c.Initialized()) << what;
  EXPECT_FLOAT_EQ(c.JumpHeightLow, 0.18f) << what;
  EXPECT_EQ(c.GamesForRating(), 10) << what;
  EXPECT_EQ(c.MinLayers, 50) << what;
  EXPECT_EQ(c.MaxLayers, 150) << what;
  EXPECT_FALSE(c.InterstitialAsRewadedVideo()) << what;
  EXPECT_FALSE(c.NewLevelDesign) << what;
  EXPECT_EQ(c.AdAppKey(), Config::AD_DEFAULT_APP_KEY) << what;
}
}  // namespace

TEST_F(ServicesTest, RemoteValuesLandInConfigAndTheLevelDesignReachesThePrimarySink) {
  LoopbackServer server(Serve(kDocument));
  auto o = FastOptions();
  o.remoteConfig = server.Url("/config.json");
  StartServices(o);
  EXPECT_EQ(engine->targetFrameRate(), 60);
  // No frame has been stepped yet, so the services cannot have reported ready.
  EXPECT_FALSE(GameManager::ServicesReady);
  ASSERT_TRUE(WaitForConfigs());
  const Config& c = *Config::Instance();
  EXPECT_TRUE(c.Initialized());
  EXPECT_TRUE(c.NewLevelDesign);
  EXPECT_FLOAT_EQ(c.JumpHeightLow, 0.25f);
  EXPECT_EQ(c.GamesForRating(), 10) << "4294967306 is out of range: the default";
  EXPECT_TRUE(c.ShowScore);
  EXPECT_EQ(c.MaxLayers, 200);
  EXPECT_EQ(c.MinLayers, 50);
  EXPECT_TRUE(GameManager::ServicesReady);
  EXPECT_EQ(configsLoaded, 1);
  EXPECT_TRUE(platform::Files::Exists(services::ServiceHost::RemoteConfigCache(*engine)));

  Analytics::Instance()->LogEvent("level_1_start");
  Frames(1);
  auto lines = Lines("primary");
  // A single line shows that setting user properties and the user id during start-up writes no
  // lines of its own. They show up as members of the event logged after them.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["name"], "level_1_start");
  EXPECT_EQ(lines[0]["properties"]["level_design"], "new");
  EXPECT_EQ(lines[0]["properties"][services::kSignUpMethodProperty], "Google");
  EXPECT_EQ(lines[0]["user_id"], platform::SystemInfo::deviceUniqueIdentifier());
  EXPECT_TRUE(lines[0]["time"].is_number());
}

TEST_F(ServicesTest, FailedFetchesStillGoOnWithTheRemoteDefaults) {
  // Nothing but the fetch time-out of 0.4 s ends the case that uses this listener.
  ringfall::testing::SilentListener silent;
  LoopbackServer broken(Serve("oops", nullptr, 500));
  LoopbackServer notAnObject(Serve("[1,2,3]"));
  struct Case {
    const char* what;
    std::string source;
  } cases[] = {
      {"connection refused", ringfall::testing::RefusedUrl("/config.json")},
      {"a server that never answers", silent.Url("/config.json")},
      {"status 500", broken.Url("/config.json")},
      {"not an object", notAnObject.Url("/config.json")},
      {"no address", ""},
      {"a missing file", (dir.path() / "nowhere.json").string()},
      {"another scheme", "ftp://127.0.0.1/config.json"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    auto o = FastOptions();
    o.remoteConfig = c.source;
    // A new run for each case keeps the previous Config out of it. No case fetches successfully,
    // so there are no kept values to stand in for the defaults either.
    StartServices(o, true);
    ASSERT_TRUE(WaitForConfigs()) << c.what;
    ExpectRemoteDefaults(*Config::Instance(), c.what);
    EXPECT_TRUE(GameManager::ServicesReady) << c.what;
    // Having no address is a normal set-up and is logged as information, while a source that was
    // given and failed earns a warning.
    EXPECT_EQ(log.Count(c.source.empty() ? LogLevel::Info : LogLevel::Warning, "the defaults are used"), 1) << c.what;
    // Further frames give a late answer or a second path through the start-up the chance to
    // deliver ConfigsLoaded again.
    Frames(3);
    EXPECT_EQ(configsLoaded, 1) << c.what;
  }
}

TEST_F(ServicesTest, ALaterStartWithoutNetworkUsesTheLastGoodValues) {
  std::atomic<int> hits{0};
  std::string url;
  {
    // The server lives only inside this block, while the address outlives it. The later starts
    // therefore ask for an address where nothing listens any more.
    LoopbackServer server(Serve(kDocument, &hits));
    url = server.Url("/config.json");
    auto o = FastOptions();
    o.remoteConfig = url;
    StartServices(o);
    ASSERT_TRUE(WaitForConfigs());
    EXPECT_FLOAT_EQ(Config::Instance()->JumpHeightLow, 0.25f);
  }
  // Within the cache expiry the kept values serve without asking the network.
  auto o = FastOptions();
  o.remoteConfig = url;
  StartServices(o, true);
  ASSERT_TRUE(WaitForConfigs());
  EXPECT_FLOAT_EQ(Config::Instance()->JumpHeightLow, 0.25f);
  EXPECT_EQ(hits.load(), 1);
  EXPECT_EQ(static_cast<services::LocalRemoteConfig&>(services::ServiceHost::Current().remoteConfig()).LastOrigin(),
            services::LocalRemoteConfig::Origin::Cache);

  // Past it, the fetch is tried, fails (nothing listens now), and the kept values still serve.
  LogCapture log;
  // An expiry of zero makes any kept values stale at once, so this start has to try the network
  // first.
  o.cacheExpiry = 0;
  StartServices(o, true);
  ASSERT_TRUE(WaitForConfigs());
  EXPECT_TRUE(Config::Instance()->NewLevelDesign);
  // The kept document still holds 4294967306, so the range check applies to kept values just as it
  // does to fresh ones.
  EXPECT_EQ(Config::Instance()->GamesForRating(), 10);
  EXPECT_EQ(log.Count(LogLevel::Warning, "the last fetched values are used"), 1);
}

// The kept values serve for twelve hours after their fetch, not a minute longer.
TEST_F(ServicesTest, TheKeptValuesServeForTwelveHours) {
  std::atomic<int> hits{0};
  LoopbackServer server(Serve(kDocument, &hits));
  auto o = FastOptions();
  o.remoteConfig = server.Url("/config.json");
  StartServices(o);
  ASSERT_TRUE(WaitForConfigs());
  ASSERT_EQ(hits.load(), 1);
  const auto cache = services::ServiceHost::RemoteConfigCache(*engine);
  // Ages the kept values by rewriting their fetch time in the cache file, which spares the test
  // the wait. The other members are written back as they were read, so the values still belong to
  // the same address.
  auto fetchedAgo = [&](double seconds) {
    nlohmann::json j = nlohmann::json::parse(platform::Files::ReadText(cache).value_or("{}"));
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    j["fetched_at"] = now - seconds;
    platform::Files::WriteText(cache, j.dump());
  };
  struct Case {
    double ago;
    int hits;
  };
  // At 43140 s the kept values serve and the server's count stays at 1. At 43260 s they are too
  // old and a second request is made. The count runs on across both cases, so the younger age has
  // to come first.
  for (const Case c : {Case{12 * 3600.0 - 60.0, 1}, Case{12 * 3600.0 + 60.0, 2}}) {
    fetchedAgo(c.ago);
    StartServices(o, true);
    ASSERT_TRUE(WaitForConfigs());
    EXPECT_EQ(hits.load(), c.hits) << "fetched " << c.ago << " s ago";
  }
}

// A local file's values are for the run that reads it; kept values stand in
// only for the address they were fetched from.
TEST_F(ServicesTest, ALocalFileServesOneRunAndKeptValuesOnlyTheirOwnAddress) {
  const auto cache = services::ServiceHost::RemoteConfigCache(*engine);
  const std::string local = WriteDocument("rc77.json", R"({"coins_per_win": 77})");
  // Starts a new run with the given source and returns one value that tells the sources apart: 77
  // from the local file, 25 from the server and 10 by default.
  auto coinsWith = [&](const std::string& source, double expiry = services::kRemoteCacheExpiry) {
    auto o = FastOptions();
    o.remoteConfig = source;
    o.cacheExpiry = expiry;
    StartServices(o, true);
    EXPECT_TRUE(WaitForConfigs()) << source;
    return Config::Instance()->CoinsPerWin();
  };
  LogCapture log;
  EXPECT_EQ(coinsWith(local), 77);
  EXPECT_FALSE(platform::Files::Exists(cache)) << "a local file's values are not kept";
  EXPECT_EQ(coinsWith(""), 10) << "the next run without an address has the defaults";

  std::string kept;
  {
    LoopbackServer server(Serve(R"({"coins_per_win": 25})"));
    kept = server.Url("/config.json");
    EXPECT_EQ(coinsWith(kept), 25);
  }
  ASSERT_TRUE(platform::Files::Exists(cache));
  // None of these may borrow the 25 kept for the server's address. They must also leave the cache
  // as it is, because the last check of this test still needs it.
  const std::string others[] = {"", ringfall::testing::RefusedUrl("/config.json"),
                                (dir.path() / "missing.json").string()};
  for (const std::string& other : others) EXPECT_EQ(coinsWith(other), 10) << "failed: " << other;
  EXPECT_EQ(coinsWith(local), 77);
  // The zero expiry forces a fetch, which fails as the server is gone. Only then do the kept
  // values stand in.
  EXPECT_EQ(coinsWith(kept, 0), 25) << "its own address, unreachable now: its kept values";
}

TEST_F(ServicesTest, UnavailableServicesStillGoOnWithTheBuiltInTuning) {
  LogCapture log;
  auto o = FastOptions();
  o.servicesAvailable = false;
  // The document is readable and full of other values, so finding the built-in ones below proves
  // that it was not used.
  o.remoteConfig = WriteDocument("remote.json", kDocument);
  StartServices(o);
  ASSERT_TRUE(WaitForConfigs());
  const Config& c = *Config::Instance();
  EXPECT_FALSE(c.Initialized());
  EXPECT_FLOAT_EQ(c.JumpHeightLow, 0.3f) << "the constructor value: nothing was fetched";
  EXPECT_FALSE(c.NewLevelDesign);
  // The game goes on before the error is logged, so the test has to step further until it appears.
  ASSERT_TRUE(ringfall::testing::TickUntil(*engine, [&] { return log.Count(LogLevel::Error) > 0; }));
  EXPECT_EQ(log.Count(LogLevel::Error, "UnavailableMissing"), 1) << "the start step's second check reports";
  Frames(30);
  EXPECT_FALSE(GameManager::ServicesReady);
  Analytics::Instance()->LogEvent("level_1_start");
  Frames(2);
  // The primary sink's event waits in the queue because the services never became ready, while the
  // other sink has already written its own.
  EXPECT_EQ(Analytics::Instance()->QueuedAnalyticsEvents(), 1u);
  EXPECT_TRUE(Lines("primary").empty());
  EXPECT_EQ(Lines("app-events").size(), 1u) << "the app-events sink does not depend on the platform";
}

// Each row gives a document, the values Config must hold after it and the number of "out of range"
// warnings. A value of the wrong kind, such as 2.5 for a whole number, keeps the default without
// that warning. A minimum of 300 over a maximum of 200 drops both with one warning. A gift list is
// taken or refused as a whole: one bad day in "20,0,30" brings back all the default days, and 31
// days pass where 32 do not.
TEST_F(ServicesTest, RemoteNumbersOutsideSaneRangesKeepTheirDefaults) {
  struct Case {
    const char* document;
    int minLayers, maxLayers, gamesForRating;
    float jumpLow;
    int warnings;
    int coinsPerWin = 10;
    // The economy's switches: the video's multiplier and the daily gift's days,
    // each turned off with 0 (or an empty list).
    int multiplier = 3;
    // An empty list means that the gift is switched off. It differs from a refused list, which
    // leaves these seven days in place.
    std::vector<int> gift = {20, 30, 40, 50, 60, 70, 100};
  } cases[] = {
      {R"({"max_layers": 100000000})", 50, 150, 10, 0.18f, 1},
      {R"({"max_layers": -5, "min_layers": 0})", 50, 150, 10, 0.18f, 2},
      {R"({"min_layers": 300, "max_layers": 200})", 50, 150, 10, 0.18f, 1},
      {R"({"min_layers": 20, "max_layers": 400})", 20, 400, 10, 0.18f, 0},
      {R"({"jump_low": 0})", 50, 150, 10, 0.18f, 1},
      {R"({"jump_low": -0.5})", 50, 150, 10, 0.18f, 1},
      {R"({"jump_low": 50.0})", 50, 150, 10, 0.18f, 1},
      {R"({"jump_low": 2.0})", 50, 150, 10, 2.0f, 0},
      {R"({"jump_low": "not a number"})", 50, 150, 10, 0.18f, 0},
      {R"({"games_for_rating": 0})", 50, 150, 10, 0.18f, 1},
      {R"({"games_for_rating": 4294967295})", 50, 150, 10, 0.18f, 1},
      {R"({"games_for_rating": 3})", 50, 150, 3, 0.18f, 0},
      {R"({"games_for_rating": 2.5})", 50, 150, 10, 0.18f, 0},
      {R"({"coins_per_win": 25})", 50, 150, 10, 0.18f, 0, 25},
      // Past 32 bits, whose low bits alone would read as a number in range.
      {R"({"games_for_rating": 4294967306})", 50, 150, 10, 0.18f, 1},
      {R"({"coins_per_win": 4294967396})", 50, 150, 10, 0.18f, 1},
      {R"({"coins_per_win": -4294967286})", 50, 150, 10, 0.18f, 1},
      {R"({"min_layers": 4294967306, "max_layers": 4294967316})", 50, 150, 10, 0.18f, 2},
      {R"({"min_layers": 20, "max_layers": 9223372036854775807})", 20, 150, 10, 0.18f, 1},
      {R"({"coins_video_multiplier": 5, "daily_gift_coins": "10, 20,30"})", 50, 150, 10, 0.18f, 0, 10, 5, {10, 20, 30}},
      {R"({"coins_video_multiplier": 0, "daily_gift_coins": ""})", 50, 150, 10, 0.18f, 0, 10, 0, {}},
      {R"({"daily_gift_coins": "0"})", 50, 150, 10, 0.18f, 0, 10, 3, {}},
      {R"({"daily_gift_coins": 0})", 50, 150, 10, 0.18f, 0, 10, 3, {}},
      {R"({"daily_gift_coins": 45})", 50, 150, 10, 0.18f, 0, 10, 3, {45}},
      {R"({"coins_video_multiplier": 11})", 50, 150, 10, 0.18f, 1},
      {R"({"coins_video_multiplier": -1})", 50, 150, 10, 0.18f, 1},
      {R"({"coins_video_multiplier": 4294967299})", 50, 150, 10, 0.18f, 1},
      {R"({"daily_gift_coins": "20,,30"})", 50, 150, 10, 0.18f, 1},
      {R"({"daily_gift_coins": "20,0,30"})", 50, 150, 10, 0.18f, 1},
      {R"({"daily_gift_coins": "20,-30"})", 50, 150, 10, 0.18f, 1},
      {R"({"daily_gift_coins": "twenty"})", 50, 150, 10, 0.18f, 1},
      {R"({"daily_gift_coins": "20,100001"})", 50, 150, 10, 0.18f, 1},
      {R"({"daily_gift_coins": "99999999999"})", 50, 150, 10, 0.18f, 1},
      // A month of days at the most.
      {R"({"daily_gift_coins": "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1"})", 50, 150, 10, 0.18f,
       0, 10, 3, std::vector<int>(31, 1)},
      {R"({"daily_gift_coins": "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1"})", 50, 150, 10, 0.18f,
       1},
  };
  for (const Case& c : cases) {
    // A fresh capture for each row keeps the warnings of earlier documents out of the count.
    LogCapture log;
    auto o = FastOptions();
    o.remoteConfig = WriteDocument("remote.json", c.document);
    StartServices(o, true);
    ASSERT_TRUE(WaitForConfigs()) << c.document;
    const Config& cfg = *Config::Instance();
    EXPECT_EQ(cfg.MinLayers, c.minLayers) << c.document;
    EXPECT_EQ(cfg.MaxLayers, c.maxLayers) << c.document;
    EXPECT_EQ(cfg.GamesForRating(), c.gamesForRating) << c.document;
    EXPECT_FLOAT_EQ(cfg.JumpHeightLow, c.jumpLow) << c.document;
    EXPECT_EQ(cfg.CoinsPerWin(), c.coinsPerWin) << c.document;
    EXPECT_EQ(cfg.CoinsVideoMultiplier(), c.multiplier) << c.document;
    EXPECT_EQ(cfg.DailyGiftCoins(), c.gift) << c.document;
    EXPECT_EQ(log.Count(LogLevel::Warning, "out of range"), c.warnings) << c.document;
  }
  LogCapture log;
  auto o = FastOptions();
  // An empty key is refused with a warning and the default stays, while the word "yes" is read as
  // true.
  o.remoteConfig = WriteDocument("remote.json", R"({"ad_app_key": "", "safe_in_combo": "yes"})");
  StartServices(o, true);
  ASSERT_TRUE(WaitForConfigs());
  EXPECT_EQ(Config::Instance()->AdAppKey(), Config::AD_DEFAULT_APP_KEY);
  EXPECT_TRUE(Config::Instance()->SafeInCombo());
  EXPECT_EQ(log.Count(LogLevel::Warning, "ad_app_key"), 1);
}

TEST_F(ServicesTest, AStoredMusicChoiceSurvivesTheRemoteDefault) {
  auto o = FastOptions();
  o.remoteConfig = WriteDocument("remote.json", R"({"default_music": true})");
  StartServices(o);
  ASSERT_TRUE(WaitForConfigs());
  EXPECT_TRUE(Preference::Instance()->MusicOn()) << "a first start takes the remote default";
  // Setting the switch stores the player's choice. The next run reads the same document, whose
  // default is still true, so a false there can come only from the stored choice.
  Preference::Instance()->SetMusicOn(false);
  StartServices(o, true);
  ASSERT_TRUE(WaitForConfigs());
  EXPECT_FALSE(Preference::Instance()->MusicOn());
}

namespace {
// A primary sink whose every call throws, as a broken binding might.
class ThrowingPrimary final : public services::PrimaryAnalyticsSink {
 public:
  // Every call of the interface throws, so the test does not depend on which one the services make
  // first.
  void LogEvent(const std::string&) override { Fail(); }
  void LogEvent(const std::string&, const std::vector<services::AnalyticsParameter>&) override { Fail(); }
  void SetUserProperty(const std::string&, const std::string&) override { Fail(); }
  void SetUserId(const std::string&) override { Fail(); }
  void SetAnalyticsCollectionEnabled(bool) override { Fail(); }

 private:
  // The message is what the test looks for in the log, so the two texts have to stay the same.
  [[noreturn]] static void Fail() { throw std::runtime_error("binding lost"); }
};
}  // namespace

TEST_F(ServicesTest, AThrowingPrimarySinkDoesNotHoldTheStartUp) {
  LogCapture log;
  auto o = FastOptions();
  o.remoteConfig = WriteDocument("remote.json", kDocument);
  StartServices(o);
  // The sink can be swapped after StartServices because no frame has been stepped yet. Its set-up
  // comes later and so already meets the throwing one.
  services::ServiceHost::Current().SetPrimarySink(std::make_unique<ThrowingPrimary>());
  ASSERT_TRUE(WaitForConfigs());
  EXPECT_TRUE(Config::Instance()->NewLevelDesign);
  EXPECT_TRUE(GameManager::ServicesReady);
  Analytics::Instance()->LogEvent("level_1_start");
  // Each failure is caught and logged where it happens. The set-up counts once, and the property
  // and the event are still tried after it, which makes three.
  EXPECT_EQ(log.Count(LogLevel::Error, "primary sink failed: binding lost"), 3)
      << "the sink's set-up, the level-design property and the event";
}
