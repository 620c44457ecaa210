#pragma once
// The whole game on a headless engine: content registered, the gameplay scene
// loaded, a fresh data folder.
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
#include "support/EngineFixture.h"

namespace ringfall::testing {

class GameTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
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
  Gameplay& game() { return *Gameplay::Instance(); }
  SceneManager& Screens() { return *SceneManager::Instance(); }
  Ball& ball() { return *game().GetBall(); }
  Level& level() { return *game().GetLevel(); }
  // Gives every fragment of the top `count` rings the type.
  void MakeTopRings(int count, FragmentType type) {
    for (int i = 0; i < count && level().TopVisible - i >= 0; ++i)
      for (auto& f : level().Layers[static_cast<size_t>(level().TopVisible - i)]->Fragments()) f->SetType(type);
  }
  // Touches, taking effect on the next frame.
  void Press() { engine->input().FingerDown(0, {540, 900}); }
  void Release() { engine->input().FingerUp(0, {540, 900}); }
  // Runs frames until `done` or `limit` frames; true when done.
  template <class F>
  bool RunUntil(F done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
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
