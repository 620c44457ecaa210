// A new player's first minute as it is drawn on a phone-sized picture: the
// hold hint over the first level, the
// progress bar filling as the bot plays, the win's coins flying into the
// wallet, "AVOID THE DARK" at the next start.
// With RINGFALL_RENDER_OUT set, each picture is written there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/Bot.h"
#include "content/GameContent.h"
#include "content/ShellScenes.h"
#include "core/Gameplay.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "player/Hints.h"
#include "shell/SceneManager.h"
#include "shell/screens/FirstPlayHint.h"
#include "shell/screens/LevelProgress.h"
#include "shell/screens/UIComplete.h"
#include "support/OffscreenGame.h"

namespace ringfall {
namespace {

using namespace platform;

float Brightness(Color c) { return (c.r + c.g + c.b) / 3.f; }

class FirstMinuteRender : public testing::OffscreenTest {
 protected:
  FirstMinuteRender() { seed = 3; }
};

TEST_F(FirstMinuteRender, TheHintsTheProgressBarAndTheCoins) {
  {
    StartBoot(LocalOptions());
    ASSERT_NE(engine, nullptr);
    const Vector2 finger = app::PlayTouchPoint(engine->input());
    auto tap = [&] {
      engine->input().FingerDown(0, finger);
      engine->RunFrames(1);
      engine->input().FingerUp(0, finger);
    };
    engine->RunFrames(90);
    ASSERT_NE(Gameplay::Instance(), nullptr);
    tap();
    engine->RunFrames(45);
    auto* hint = FindObjectOfType<FirstPlayHint>();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->Showing(), Hints::Lesson::HoldToSmash);
    Shot("first-play-hint.png");

    // Where the bar's fill starts: the left end of the track, under the title.
    const Picture empty = ReadPicture(engine->backend());
    const float scale = static_cast<float>(empty.width) / 1080.f;  // the canvas is scaled by the picture's width
    const int fillX = static_cast<int>(static_cast<float>(empty.width) * 0.5f - 150.f * scale);
    const int fillY = static_cast<int>(345.f * scale);
    app::Bot bot;
    for (int i = 0; i < 1200 && Gameplay::Instance()->Score() < 20; ++i) {
      bot.Drive(*Gameplay::Instance(), engine->input());
      engine->RunFrames(1);
    }
    ASSERT_GE(Gameplay::Instance()->Score(), 20);
    const Picture part = Shot("progress-bar.png");
    EXPECT_GT(Brightness(part.At(fillX, fillY)), Brightness(empty.At(fillX, fillY)) + 0.1f)
        << "the theme-coloured fill over the dark track";

    for (int i = 0; i < 3600 && !Gameplay::Instance()->IsWon(); ++i) {
      bot.Drive(*Gameplay::Instance(), engine->input());
      engine->RunFrames(1);
    }
    ASSERT_TRUE(Gameplay::Instance()->IsWon());
    if (bot.Holding()) engine->input().FingerUp(0, finger);
    SceneManager* screens = SceneManager::Instance();
    UIComplete* complete = nullptr;
    for (int i = 0; i < 300 && !complete; ++i) {
      engine->RunFrames(1);
      complete = dynamic_cast<UIComplete*>(screens->GetLoadedScene(SceneID::Complete));
    }
    ASSERT_NE(complete, nullptr);
    engine->RunFrames(42);  // the "+10" has popped up and is about to fly
    EXPECT_TRUE(complete->coinFly->gameObject()->activeSelf());
    EXPECT_EQ(complete->coinText->text(), "0");
    Shot("coins-fly-in.png");
    engine->RunFrames(75);
    EXPECT_EQ(complete->coinText->text(), "10");

    // A death on a dark slice owes the next attempt the other hint.
    Hints::Instance()->OweDark();
    complete->Next();
    engine->RunFrames(1);
    RunUntil([&] { return AtHome() && HomeShown() && !Screens().Busy(); }, 599);
    engine->RunFrames(40);
    tap();
    engine->RunFrames(45);
    EXPECT_EQ(FindObjectOfType<FirstPlayHint>()->Showing(), Hints::Lesson::AvoidTheDark);
    Shot("avoid-the-dark.png");
  }
}

}  // namespace
}  // namespace ringfall
