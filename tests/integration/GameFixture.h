#pragma once
// The level alone on a headless engine: content registered, the gameplay scene
// loaded without the boot scene, a fresh data folder; the bot at hand.
#include <gtest/gtest.h>

#include "app/Bot.h"
#include "content/GameContent.h"
#include "core/Ball.h"
#include "core/Gameplay.h"
#include "levelgen/Fragment.h"
#include "levelgen/Layer.h"
#include "levelgen/Level.h"
#include "platform/ui/EventSystem.h"
#include "player/Profile.h"
#include "shell/SceneManager.h"
#include "support/BootedGame.h"

namespace ringfall::testing {

class GameTest : public BootedGameTest {
 protected:
  void SetUp() override {
    BootedGameTest::SetUp();
    content::RegisterGameContent(*engine);
    // The event system lives in the boot scene, which these tests leave out.
    platform::GameObject* events = engine->CreateObject("EventSystem");
    events->AddComponent<platform::EventSystem>();
    engine->DontDestroyOnLoad(events);
  }
  // Loads the gameplay scene and runs until the ball is playing.
  void StartLevel(int level = 1) {
    if (Profile::Instance()->Level() != level) Profile::Instance()->SetLevel(level);
    engine->LoadSceneAsync("Gameplay", platform::LoadSceneMode::Single);
    Frames(2);
    ASSERT_NE(Gameplay::Instance(), nullptr);
    ASSERT_TRUE(Gameplay::Instance()->IsPlaying());
  }
  Gameplay& game() { return Game(); }
  Ball& ball() { return *game().GetBall(); }
  Level& level() { return *game().GetLevel(); }
  // Touches, taking effect on the next frame.
  void Press() { engine->input().FingerDown(0, {540, 900}); }
  void Release() { engine->input().FingerUp(0, {540, 900}); }
  // Lets the bot play the level until it is won; false after `limit` frames.
  bool WinWithBot(int limit) {
    app::Bot bot;
    return RunUntil(
        [&] {
          bot.Drive(game(), engine->input());
          return game().IsWon();
        },
        limit);
  }
};

}  // namespace ringfall::testing
