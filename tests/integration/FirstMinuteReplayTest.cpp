// A new player's first attempts, recorded and played back: the hold hint over
// the first attempt, the first hold held into a dark slice, the death's shake
// and buzz, the revive screen running out, "AVOID THE DARK" at the next start.
// The hints and the feel change nothing of the game, so the replay matches the
// recording frame for frame (its checksum holds the hints and the coins).
#include <gtest/gtest.h>

#include "app/Bot.h"
#include "studio/Replays.h"
#include "app/Session.h"
#include "content/GameContent.h"
#include "core/Gameplay.h"
#include "platform/device/Device.h"
#include "player/Hints.h"
#include "services/ServiceHost.h"
#include "shell/SceneManager.h"
#include "shell/screens/FirstPlayHint.h"
#include "support/BootedGame.h"

namespace ringfall {
namespace {

using namespace platform;

// A new player's run, every frame of it recorded.
class FirstMinuteReplay : public testing::BootedGameTest {
 protected:
  FirstMinuteReplay() { seed = 9; }  // a level 1 whose first long hold meets a dark slice
  std::unique_ptr<Backend> MakeBackend(EngineOptions& options) override {
    return recorder.Wrap(BootedGameTest::MakeBackend(options));
  }
  bool PlayingUnderHome() { return AtHome() && HomeShown(); }
  studio::RunRecorder recorder;
  testing::TempDir files;  // the recording, beside the data folder
};

TEST_F(FirstMinuteReplay, TheHintsAShakeAndADeathReplayIdentically) {
  const auto file = files.path() / "first-minute.replay";
  {
    Restart();
    services::Configure(*engine, LocalOptions());
    content::RegisterGameContent(*engine);
    std::string error;
    ASSERT_TRUE(recorder.Begin(*engine, file, error)) << error;
    app::Session::Begin(false);
    ASSERT_TRUE(RunUntil([this] { return PlayingUnderHome(); }, 900));

    // A tap closes home; then a new player's first hold goes on and on, through
    // glass, into the dark.
    const Vector2 finger = app::PlayTouchPoint(engine->input());
    auto tap = [&] {
      Frames(60);  // the splash or the cover has gone
      engine->input().FingerDown(0, finger);
      Frames(1);
      engine->input().FingerUp(0, finger);
      Frames(40);
    };
    tap();
    ASSERT_EQ(FindObjectOfType<FirstPlayHint>()->Showing(), Hints::Lesson::HoldToSmash);
    engine->input().FingerDown(0, finger);
    ASSERT_TRUE(RunUntil([] { return Gameplay::Instance()->IsLost(); }, 600));
    engine->input().FingerUp(0, finger);
    Frames(1);
    EXPECT_GT(Gameplay::Instance()->GetCameraController()->ShakeAmplitude(), 0.f);
    EXPECT_TRUE(Hints::Instance()->DarkOwed());

    // No video: the countdown runs out and the level starts again under home.
    ASSERT_TRUE(RunUntil([this] { return PlayingUnderHome(); }, 900));
    tap();
    auto* hint = FindObjectOfType<FirstPlayHint>();
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(RunUntil([&] { return hint->Showing() == Hints::Lesson::AvoidTheDark; }, 120));
    Frames(60);
    recorder.Finish();
  }
  engine.reset();
  app::CommandLine cl;
  cl.replay = file.string();
  cl.headless = true;
  EXPECT_EQ(studio::RunReplay(cl), 0) << "the replay matches the recording";
}

}  // namespace
}  // namespace ringfall
