// The whole start-up, from the boot scene to the home screen over a running
// level, against a loopback server and without one: whatever the network does,
// the player reaches home with the splash gone.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>

#include "content/GameContent.h"
#include "content/ShellScenes.h"
#include "core/Gameplay.h"
#include "foundation/Config.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/io/Files.h"
#include "platform/log/Debug.h"
#include "services/ServiceHost.h"
#include "shell/GameManager.h"
#include "shell/SceneManager.h"
#include "support/BootedGame.h"
#include "support/LoopbackServer.h"

namespace ringfall::testing {
namespace {

using namespace platform;

class StartUpToHome : public BootedGameTest {
 protected:
  // Boots a new run on the same data folder; true once home is shown over a
  // level in play and the splash is gone.
  // `fakes` runs once the services are installed, before the boot scene loads.
  bool Boot(const std::string& remote, bool available = true, const std::function<void()>& fakes = {}) {
    services::ServiceOptions o = LocalOptions();
    o.remoteConfig = remote;
    o.servicesAvailable = available;
    o.fetchTimeout = 0.5f;
    StartBoot(o, fakes);
    return TickUntil(*engine, [this] { return ReachedHome(); });
  }
  bool PrimarySaw(const std::string& text) {
    std::ifstream in(services::ServiceHost::AnalyticsFolder(*engine) / "primary.jsonl");
    for (std::string line; std::getline(in, line);)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(StartUpToHome, RemoteValuesLandAndHomeIsShown) {
  std::string url;
  {
    LoopbackServer server([](httplib::Server& s) {
      s.Get("/config", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"new_level_design":true,"jump_low":0.25,"games_for_rating":4294967306})",
                      "application/json");
      });
    });
    url = server.Url("/config");
    ASSERT_TRUE(Boot(url));
    Config* c = Config::Instance();
    EXPECT_TRUE(c->NewLevelDesign);
    EXPECT_FLOAT_EQ(c->JumpHeightLow, 0.25f);
    EXPECT_EQ(c->GamesForRating(), 10) << "4294967306 is out of range: the default";
    EXPECT_TRUE(GameManager::ServicesReady);
    Frames(2);
    EXPECT_TRUE(PrimarySaw(R"("level_design":"new")"));
    // The gameplay screen lies below home.
    ASSERT_EQ(SceneManager::Instance()->VisibleScenes().size(), 2u);
    EXPECT_EQ(SceneManager::Instance()->VisibleScenes()[0]->id, SceneID::Gameplay);
  }

  // A later start without the network plays with the values kept from this one.
  ASSERT_TRUE(Boot(url));
  EXPECT_TRUE(Config::Instance()->NewLevelDesign);
}

TEST_F(StartUpToHome, EveryFailureStillReachesHome) {
  SilentListener silent;
  struct Case {
    const char* what;
    std::string remote;
    bool available;
    float jumpLow;  // what play runs with
  };
  const Case cases[] = {
      {"connection refused", RefusedUrl("/config"), true, 0.18f},
      {"a server that never answers", silent.Url("/config"), true, 0.18f},
      {"no address at all", "", true, 0.18f},
      {"the services unavailable", "", false, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(services::ServiceHost::RemoteConfigCache(*engine));
    ASSERT_TRUE(Boot(c.remote, c.available));
    EXPECT_FLOAT_EQ(Config::Instance()->JumpHeightLow, c.jumpLow);
    EXPECT_FALSE(Config::Instance()->NewLevelDesign);
  }
}

// The cached values of an earlier run, damaged: read member by member, set aside
// with one warning, and the start goes on as without them, this time and the next.
TEST_F(StartUpToHome, DamagedKeptValuesAreSetAsideAndDoNotHoldTheSplash) {
  const auto cache = services::ServiceHost::RemoteConfigCache(*engine);
  for (const char* text : {R"({"source":null,"values":{}})", R"({"source":7,"fetched_at":1,"values":{}})",
                           R"({"source":"x","fetched_at":"soon","values":{}})",
                           R"({"source":"x","fetched_at":1,"values":{"jump_low":0.25}})"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(Files::WriteText(cache, text));
    LogCapture log;
    ASSERT_TRUE(Boot(""));
    EXPECT_EQ(log.Count(LogLevel::Warning, "do not read"), 1);
    EXPECT_FALSE(Files::Exists(cache));
    EXPECT_TRUE(Files::Exists(Files::SetAsideName(cache)));
    ASSERT_TRUE(Boot("")) << "and again on the next start";
  }
}

// A service platform whose every call can be made to fail, or never to answer.
enum class Fault {
  CheckThrows, CheckNeverAnswers, DefaultsThrow, FetchThrows, FetchNeverAnswers, ActivateThrows,
  ReadThrows, SinkThrows, AppEventsThrow,
};

class FaultyCheck : public services::DependencyCheck {
 public:
  explicit FaultyCheck(Fault f) : fault_(f) {}
  void CheckAndFixDependenciesAsync(std::function<void(services::DependencyStatus)> done) override {
    if (fault_ == Fault::CheckThrows) throw std::runtime_error("no platform here");
    if (fault_ == Fault::CheckNeverAnswers) return;
    MainThreadQueue::Current().Post([done] { done(services::DependencyStatus::Available); });
  }

 private:
  Fault fault_;
};

class FaultyRemote : public services::RemoteConfigService {
 public:
  explicit FaultyRemote(Fault f) : fault_(f) {}
  void SetDefaults(std::map<std::string, services::RemoteDefault>) override {
    if (fault_ == Fault::DefaultsThrow) throw std::runtime_error("defaults refused");
  }
  void FetchAsync(std::function<void(services::FetchStatus)> done) override {
    if (fault_ == Fault::FetchThrows) throw std::runtime_error("fetch refused");
    if (fault_ == Fault::FetchNeverAnswers) return;
    MainThreadQueue::Current().Post([done] { done(services::FetchStatus::Success); });
  }
  bool Activate() override {
    if (fault_ == Fault::ActivateThrows) throw std::runtime_error("activation refused");
    return true;
  }
  services::ConfigValue GetValue(const std::string& key) const override {
    if (fault_ == Fault::ReadThrows && key == "jump_low") throw std::runtime_error("no such value");
    return services::ConfigValue(key == "new_level_design" ? std::optional<std::string>("true") : std::nullopt,
                                 std::nullopt);
  }

 private:
  Fault fault_;
};

class FaultySink : public services::PrimaryAnalyticsSink {
 public:
  void LogEvent(const std::string&) override {}
  void LogEvent(const std::string&, const std::vector<services::AnalyticsParameter>&) override {}
  void SetUserProperty(const std::string&, const std::string&) override { throw std::runtime_error("sink down"); }
  void SetUserId(const std::string&) override { throw std::runtime_error("sink down"); }
  void SetAnalyticsCollectionEnabled(bool) override { throw std::runtime_error("sink down"); }
};

class FaultyAppEvents : public services::AppEventsSink {
 public:
  void Initialize() override { throw std::runtime_error("app events down"); }
  bool IsInitialized() const override { return false; }
  void LogAppEvent(const std::string&, std::optional<float>,
                   const std::optional<std::map<std::string, std::string>>&) override {}
};

TEST_F(StartUpToHome, NoStartUpStepCanHoldTheSplash) {
  struct Case {
    Fault fault;
    bool remoteValues;  // the fetched values still reach play
  };
  const Case cases[] = {
      {Fault::CheckThrows, false},    {Fault::CheckNeverAnswers, false}, {Fault::DefaultsThrow, false},
      {Fault::FetchThrows, false},    {Fault::FetchNeverAnswers, false}, {Fault::ActivateThrows, false},
      {Fault::ReadThrows, false},     {Fault::SinkThrows, true},         {Fault::AppEventsThrow, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    LogCapture quiet;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(Boot("", true, [&] {
      auto& host = services::ServiceHost::Current();
      host.SetDependencyCheck(std::make_unique<FaultyCheck>(c.fault));
      host.SetRemoteConfig(std::make_unique<FaultyRemote>(c.fault));
      if (c.fault == Fault::SinkThrows) host.SetPrimarySink(std::make_unique<FaultySink>());
      if (c.fault == Fault::AppEventsThrow) host.SetAppEventsSink(std::make_unique<FaultyAppEvents>());
    }));
    // Within the fetch's time-out (0.5 s here) and the guard's margin.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    Config* config = Config::Instance();
    EXPECT_EQ(config->NewLevelDesign, c.remoteValues);
    // Play runs with every value either fetched or built in, none half-read.
    EXPECT_FLOAT_EQ(config->JumpHeightLow, c.remoteValues ? 0.18f : 0.3f);
  }
}

// A value that arrives after the guard let the game go on is not used mid-run.
TEST_F(StartUpToHome, ValuesThatComeAfterTheGuardAreNotUsed) {
  std::function<void(services::FetchStatus)> late;
  class Late : public FaultyRemote {
   public:
    explicit Late(std::function<void(services::FetchStatus)>& out) : FaultyRemote(Fault::FetchNeverAnswers), out_(out) {}
    void FetchAsync(std::function<void(services::FetchStatus)> done) override { out_ = std::move(done); }

   private:
    std::function<void(services::FetchStatus)>& out_;
  };
  ASSERT_TRUE(Boot("", true, [&] { services::ServiceHost::Current().SetRemoteConfig(std::make_unique<Late>(late)); }));
  ASSERT_TRUE(late);
  late(services::FetchStatus::Success);
  Frames(2);
  EXPECT_FALSE(Config::Instance()->NewLevelDesign);
  EXPECT_EQ(SceneManager::Instance()->VisibleScenes().size(), 2u) << "the game is opened once";
}

}  // namespace
}  // namespace ringfall::testing
