// A new player's first attempts, recorded and played back: the hold hint over
// the first attempt, the first hold held into a dark slice, the death's shake
// and buzz, the revive screen running out, "AVOID THE DARK" at the next start.
// The hints and the feel change nothing of the game, so the replay matches the
// recording frame for frame (its checksum holds the hints and the coins).
#include <gtest/gtest.h>

#include "app/Bot.h"
#include "app/Session.h"
#include "content/GameContent.h"
#include "core/Gameplay.h"
#include "platform/device/Device.h"
#include "player/Hints.h"
#include "services/ServiceHost.h"
#include "shell/SceneManager.h"
#include "shell/screens/FirstPlayHint.h"
#include "studio/Replays.h"
#include "support/EngineFixture.h"

namespace ringfall {
namespace {

using namespace platform;

bool HomeShown() {
  SceneManager* m = SceneManager::Instance();
  SceneBase* home = m ? m->GetLoadedScene(SceneID::Home) : nullptr;
  return home && home->gameObject()->activeInHierarchy();
}

template <class F>
bool TickUntil(Engine& engine, F done, int limit) {
  for (int i = 0; i < limit && !done(); ++i) engine.Tick();
  return done();
}

TEST(FirstMinuteReplay, TheHintsAShakeAndADeathReplayIdentically) {
  testing::TempDir dir;
  const auto file = dir.path() / "first-minute.replay";
  {
    studio::RunRecorder recorder;
    EngineOptions opt;
    opt.seed = 9;  // a level 1 whose first long hold meets a dark slice
    opt.dataDir = dir.path() / "data";
    opt.headless = true;
    Engine engine(opt, recorder.Wrap(std::make_unique<HeadlessBackend>(opt.fixedFrameTime)));
    services::ServiceOptions so;
    so.remoteConfig.clear();
    so.analyticsUrl.clear();
    services::Configure(engine, so);
    content::RegisterGameContent(engine);
    std::string error;
    ASSERT_TRUE(recorder.Begin(engine, file, error)) << error;
    app::Session::Begin(false);
    ASSERT_TRUE(TickUntil(
        engine, [] { return Gameplay::Instance() && Gameplay::Instance()->IsPlaying() && HomeShown(); }, 900));

    // A tap closes home; then a new player's first hold goes on and on, through
    // glass, into the dark.
    const Vector2 finger = app::PlayTouchPoint(engine.input());
    auto tap = [&] {
      for (int i = 0; i < 60; ++i) engine.Tick();  // the splash or the cover has gone
      engine.input().FingerDown(0, finger);
      engine.Tick();
      engine.input().FingerUp(0, finger);
      for (int i = 0; i < 40; ++i) engine.Tick();
    };
    tap();
    ASSERT_EQ(FindObjectOfType<FirstPlayHint>()->Showing(), Hints::Lesson::HoldToSmash);
    engine.input().FingerDown(0, finger);
    ASSERT_TRUE(TickUntil(
        engine, [] { return Gameplay::Instance()->IsLost(); }, 600));
    engine.input().FingerUp(0, finger);
    engine.Tick();
    EXPECT_GT(Gameplay::Instance()->GetCameraController()->ShakeAmplitude(), 0.f);
    EXPECT_TRUE(Hints::Instance()->DarkOwed());

    // No video: the countdown runs out and the level starts again under home.
    ASSERT_TRUE(TickUntil(
        engine, [] { return Gameplay::Instance() && Gameplay::Instance()->IsPlaying() && HomeShown(); }, 900));
    tap();
    auto* hint = FindObjectOfType<FirstPlayHint>();
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(TickUntil(
        engine, [&] { return hint->Showing() == Hints::Lesson::AvoidTheDark; }, 120));
    for (int i = 0; i < 60; ++i) engine.Tick();
    recorder.Finish();
  }
  app::CommandLine cl;
  cl.replay = file.string();
  cl.headless = true;
  EXPECT_EQ(studio::RunReplay(cl), 0) << "the replay matches the recording";
}

}  // namespace
}  // namespace ringfall
