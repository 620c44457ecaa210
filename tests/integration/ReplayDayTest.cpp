// A replay watched on another day than it was recorded on plays out the same:
// it answers the recording's day, so home offers the daily gift it offered then
// (here none: today's was taken), and a tap where the gift would be goes into
// play in the replay as it did in the recording.
#include <gtest/gtest.h>

#include <string>

#include "app/CommandLine.h"
#include "app/Session.h"
#include "content/GameContent.h"
#include "core/Gameplay.h"
#include "platform/device/Calendar.h"
#include "platform/io/Files.h"
#include "player/DailyGift.h"
#include "services/ServiceHost.h"
#include "shell/SceneManager.h"
#include "studio/Replays.h"
#include "support/EngineFixture.h"

namespace ringfall::testing {
namespace {

using namespace platform;

class ReplayDayTest : public EngineTest {
 protected:
  void SetUp() override {}
  void TearDown() override {
    Calendar::SetToday(nullptr);
    EngineTest::TearDown();
  }
  std::unique_ptr<Backend> MakeBackend(EngineOptions& options) override {
    return recorder.Wrap(EngineTest::MakeBackend(options));
  }
  // Home over a level in play (asked only once the level plays: before the boot
  // scene's manager has woken, asking for one would make another).
  bool HomeShown() {
    if (!Gameplay::Instance() || !Gameplay::Instance()->IsPlaying()) return false;
    return SceneManager::Instance()->GetLoadedScene(SceneID::Home) != nullptr;
  }
  studio::RunRecorder recorder;
  TempDir files;  // the recording, beside the data folder
};

TEST_F(ReplayDayTest, AReplayAnswersTheDayItWasRecordedOn) {
  const int day = Calendar::DayNumber(2024, 6, 1);
  Calendar::SetToday([day] { return day; });
  ASSERT_TRUE(Files::WriteText(
      dir.path() / "prefs.json",
      "{\"ints\":{\"" + DailyGift::TAKEN_ON + "\":" + std::to_string(day) + ",\"" + DailyGift::TAKEN_DAY + "\":1}}"));
  Restart();
  ASSERT_NE(engine, nullptr);
  // The services as a replay makes them: nothing fetched or uploaded.
  services::ServiceOptions o;
  o.remoteConfig.clear();
  o.analyticsUrl.clear();
  services::Configure(*engine, o);
  content::RegisterGameContent(*engine);
  const auto file = files.path() / "day.replay";
  std::string error;
  ASSERT_TRUE(recorder.Begin(*engine, file, error)) << error;
  app::Session::Begin(false);
  ASSERT_TRUE(RunUntil([this] { return HomeShown(); }, 600));
  Frames(40);
  ASSERT_FALSE(DailyGift::Today().has_value()) << "today's gift was taken";
  // Where the gift sits on home (under the vibration switch), on the 1080 x 1920 screen.
  const Vector2 gift{940.f, 1920.f - 400.f};
  engine->input().FingerDown(0, gift);
  Frames(1);
  engine->input().FingerUp(0, gift);
  Frames(60);
  ASSERT_EQ(SceneManager::Instance()->GetLoadedScene(SceneID::Home), nullptr) << "no gift: the tap went into play";
  recorder.Finish();
  engine.reset();

  Calendar::SetToday([day] { return day + 1; });  // watched the next day, when a gift would be due
  app::CommandLine cl;
  cl.replay = file.string();
  cl.headless = true;
  ::testing::internal::CaptureStdout();
  const int rc = studio::RunReplay(cl);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(Calendar::Today(), day + 1) << "the device's day again once the replay is over";
}

}  // namespace
}  // namespace ringfall::testing
