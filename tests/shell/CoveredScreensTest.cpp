// What lies under a screen stays under it: the in-game buttons under the revive
// and level-complete screens, the back key while a video is asked for, and the
// answers an ad gives late.
#include <gtest/gtest.h>

#include "BuildSettings.h"

#include "core/Gameplay.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Selectable.h"
#include "services/Ads.h"
#include "shell/SceneManager.h"
#include "shell/screens/GameplayScene.h"
#include "shell/screens/UIComplete.h"
#include "shell/screens/UIRevive.h"
#include "support/BootedGame.h"
#include "support/ScriptedAds.h"

namespace ringfall::testing {
namespace {

using namespace platform;

class CoveredScreensTest : public BootedGameTest {
 protected:
  void BootScripted(int level = 1) {
    Boot(QuietOptions(), [&] { ads = &ScriptedAds::Install(*engine); }, level);
    Tap(540, 1100);  // into play
    Settle();
    game = Gameplay::Instance();
    gameId = game->InstanceId();
  }
  GameplayScene* Hud() { return dynamic_cast<GameplayScene*>(Screens().GetLoadedScene(SceneID::Gameplay)); }
  template <class T>
  T* Shown(SceneID id) {
    auto* s = dynamic_cast<T*>(Screens().GetLoadedScene(id));
    return s && s->gameObject()->activeInHierarchy() ? s : nullptr;
  }
  UIRevive* Revive() { return Shown<UIRevive>(SceneID::Revive); }
  UIComplete* Complete() { return Shown<UIComplete>(SceneID::Complete); }
  bool SameGame() { return Gameplay::Instance() && Gameplay::Instance()->InstanceId() == gameId; }
  bool RunUntil(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames && !done(); ++i) Frames(1);
    return done();
  }
  void LoseToRevive() {
    game->Lose();
    ASSERT_TRUE(RunUntil([&] { return Revive() != nullptr; }, 60)) << "the revive screen opens";
    Settle();
  }
  void WinToComplete() {
    game->Win();
    ASSERT_TRUE(RunUntil([&] { return Complete() != nullptr; }, 200)) << "the level-complete screen opens";
    Settle();
  }
  // The badge slid in, as after the tenth ring.
  void ShowBadge() {
    Hud()->ShowItem({});
    Seconds(0.6f);
    ASSERT_TRUE(Hud()->showingItem);
  }
  Vector2 RestartAt() { return CentreOf(engine->Find("RestartButton")->transform()); }
  Vector2 BadgeAt() { return CentreOf(Hud()->avaibleItemRT.Get()); }

  ScriptedAds* ads = nullptr;
  Gameplay* game = nullptr;
  uint64_t gameId = 0;
};

// The places of the in-game buttons, tapped under the screens that cover the game.
TEST_F(CoveredScreensTest, TheInGameButtonsTakeNoTouchUnderReviveOrComplete) {
  BootScripted(1);
  ShowBadge();
  const Vector2 restart = RestartAt(), badge = BadgeAt();

  LoseToRevive();
  Tap(restart);
  Tap(badge);
  Settle();
  EXPECT_NE(Revive(), nullptr) << "revive stays on top";
  EXPECT_TRUE(SameGame()) << "the level did not restart under revive";
  EXPECT_TRUE(Screens().VisiblePopups().empty()) << "no item popup over revive";
  EXPECT_TRUE(Revive()->Counting());

  BootScripted(1);
  ShowBadge();
  WinToComplete();
  Tap(restart);
  Tap(badge);
  Settle();
  EXPECT_NE(Complete(), nullptr);
  EXPECT_TRUE(SameGame());
  EXPECT_EQ(Shown<SceneBase>(SceneID::Home), nullptr) << "home does not open under the level-complete screen";
  EXPECT_TRUE(Screens().VisiblePopups().empty());
}

// Between the end of a run and its screen (the 1.5 s after a win) the buttons are gone too.
TEST_F(CoveredScreensTest, TheInGameButtonsActOnlyDuringPlay) {
  BootScripted(1);
  GameObject* restart = engine->Find("RestartButton");
  EXPECT_TRUE(restart->activeInHierarchy()) << "in play";
  const Vector2 at = RestartAt();
  game->Win();
  Frames(2);
  EXPECT_FALSE(restart->activeInHierarchy()) << "won, before the level-complete screen";
  Tap(at);
  Settle();
  EXPECT_TRUE(SameGame());
}

// The level-complete screen's only way out is the next level: the back key takes it too.
TEST_F(CoveredScreensTest, BackOnLevelCompleteLeadsToTheNextLevel) {
  BootScripted(1);
  WinToComplete();
  Back();
  EXPECT_TRUE(RunUntil([&] { return Complete() == nullptr && !SameGame() && Gameplay::Instance(); }, 120));
  EXPECT_EQ(Profile::Instance()->Level(), 2);
}

// The tuning panel is a studio tool: the shipped game shows no trace of it.
TEST_F(CoveredScreensTest, OnlyAStudioBuildPlacesTheTuningPanel) {
  BootScripted(1);
  EXPECT_EQ(engine->Find("ToggleHide") != nullptr, build::kTuning);
}

}  // namespace
}  // namespace ringfall::testing
