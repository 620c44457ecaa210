// What lies under a screen stays under it: the in-game buttons under the revive
// and level-complete screens, the back key while a video is asked for, and the
// answers an ad gives late.
#include <gtest/gtest.h>

#include "BuildSettings.h"

#include "core/Ball.h"
#include "core/Gameplay.h"
#include "levelgen/ColorManager.h"
#include "levelgen/Fragment.h"
#include "levelgen/Layer.h"
#include "levelgen/Level.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "player/Statistics.h"
#include "services/Ads.h"
#include "services/Toast.h"
#include "shell/SceneManager.h"
#include "shell/screens/GameplayScene.h"
#include "shell/screens/LevelProgress.h"
#include "shell/screens/ShopItemView.h"
#include "shell/screens/ThemeTint.h"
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
  // Won as a player wins: every ring glass, the finger held on the tower to the bottom.
  void SmashToComplete() {
    if (TopPopup()) Back();  // the rating request, past its level
    Settle();
    Level* tower = game->GetLevel();
    for (auto& ring : tower->Layers)
      for (auto& f : ring->Fragments()) f->SetType(FragmentType::Glass);
    engine->input().FingerDown(0, {540, 820});
    const bool won = RunUntil([&] { return game->IsWon(); }, 1200);
    engine->input().FingerUp(0, {540, 820});
    ASSERT_TRUE(won) << "the held smash reaches the bottom";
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
  ASSERT_NO_FATAL_FAILURE(ShowBadge());
  const Vector2 restart = RestartAt(), badge = BadgeAt();

  ASSERT_NO_FATAL_FAILURE(LoseToRevive());
  Tap(restart);
  Tap(badge);
  Settle();
  ASSERT_NE(Revive(), nullptr) << "revive stays on top";
  EXPECT_TRUE(SameGame()) << "the level did not restart under revive";
  EXPECT_TRUE(Screens().VisiblePopups().empty()) << "no item popup over revive";
  EXPECT_TRUE(Revive()->Counting());

  BootScripted(1);
  ASSERT_NO_FATAL_FAILURE(ShowBadge());
  ASSERT_NO_FATAL_FAILURE(WinToComplete());
  Tap(restart);
  Tap(badge);
  Settle();
  ASSERT_NE(Complete(), nullptr);
  EXPECT_TRUE(SameGame());
  EXPECT_EQ(Shown<SceneBase>(SceneID::Home), nullptr) << "home does not open under the level-complete screen";
  EXPECT_TRUE(Screens().VisiblePopups().empty());
}

// The dims of revive and level complete take every touch: wherever a tap lands
// on them (the in-game buttons' places, the tower, the corners) it reaches the
// screen and nothing below acts. The progress bar steps aside under both.
TEST_F(CoveredScreensTest, TheDimsOfReviveAndCompleteTakeEveryTouch) {
  for (SceneID covering : {SceneID::Revive, SceneID::Complete}) {
    SCOPED_TRACE(covering == SceneID::Revive ? "revive" : "level complete");
    BootScripted(1);
    ASSERT_NO_FATAL_FAILURE(ShowBadge());
    std::vector<Vector2> points = {RestartAt(), BadgeAt(), {540, 1100}, {2, 2}, {1078, 1918}};
    for (float x = 60; x < 1080; x += 240)
      for (float y = 60; y < 1920; y += 300) points.push_back({x, y});
    if (covering == SceneID::Revive) {
      ASSERT_NO_FATAL_FAILURE(LoseToRevive());
    } else {
      ASSERT_NO_FATAL_FAILURE(WinToComplete());
    }
    SceneBase* screen = Shown<SceneBase>(covering);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(FindObjectOfType<LevelProgress>()->bar->activeSelf()) << "the progress bar steps aside";
    int dimmed = 0;
    for (const Vector2& p : points) {
      Graphic* hit = EventSystem::RaycastGraphic({p.x, 1920.f - p.y});
      ASSERT_NE(hit, nullptr) << p.x << "," << p.y;
      EXPECT_TRUE(hit->transform()->IsChildOf(screen->transform()))
          << "a tap at " << p.x << "," << p.y << " reaches " << hit->gameObject()->name() << " below";
      if (hit->gameObject()->name() != "Dim") continue;  // the screen's own buttons are for another test
      ++dimmed;
      Tap(p);
    }
    EXPECT_GT(dimmed, 10);
    Settle();
    EXPECT_EQ(Shown<SceneBase>(covering), screen) << "the screen stays";
    EXPECT_TRUE(SameGame());
    EXPECT_TRUE(Screens().VisiblePopups().empty());
    EXPECT_FALSE(game->Touched());
    EXPECT_TRUE(covering != SceneID::Revive || Revive()->Counting()) << "the countdown goes on";
  }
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

// MORE CHARACTERS on the skin popup leads to the shop over the same game. A tap
// on the restart button's place, on every frame the screens take to get there,
// starts nothing: a new game (and its home screen) would open over the shop.
TEST_F(CoveredScreensTest, MoreCharactersLeadsToTheShopWhateverIsTappedOnTheWay) {
  BootScripted(1);
  ASSERT_NO_FATAL_FAILURE(ShowBadge());
  const Vector2 restart = RestartAt();
  Tap(BadgeAt());
  Settle();
  ASSERT_NE(TopPopup(), nullptr);
  ASSERT_EQ(TopPopup()->id, SceneID::ShowItemPopup);
  TapOn(engine->Find("MoreButton")->transform());
  int taps = 0;
  for (; taps < 60 && Screens().OpenPending(SceneID::Shop); ++taps) Tap(restart);
  EXPECT_GT(taps, 3);
  Settle();
  ASSERT_NE(Shown<SceneBase>(SceneID::Shop), nullptr);
  EXPECT_EQ(Screens().VisibleScenes().back()->id, SceneID::Shop) << "the shop is the top screen";
  EXPECT_TRUE(Screens().VisiblePopups().empty());
  EXPECT_TRUE(SameGame()) << "the level did not restart on the way";
  EXPECT_EQ(Shown<SceneBase>(SceneID::Home), nullptr);
  EXPECT_TRUE(game->IsPaused());
}

// The in-game buttons wait while the screens change: a tap on restart while a
// request is queued or carried out is not taken.
TEST_F(CoveredScreensTest, TheInGameButtonsWaitWhileTheScreensChange) {
  BootScripted(1);
  ASSERT_NO_FATAL_FAILURE(ShowBadge());
  ASSERT_TRUE(Hud()->ButtonsAct());
  Screens().PreloadScene(SceneID::Shop);
  EXPECT_FALSE(Hud()->ButtonsAct()) << "a request queued";
  Hud()->Restart();
  Hud()->OnAvaibleItemClicked();
  Frames(1);
  EXPECT_FALSE(Hud()->ButtonsAct()) << "a request carried out";
  Settle();
  Frames(2);
  EXPECT_TRUE(SameGame());
  EXPECT_TRUE(Screens().VisiblePopups().empty());
  EXPECT_TRUE(Hud()->ButtonsAct()) << "the screens at rest again";
}

// A new game loaded while a screen lies over the game (a skin chosen in the
// shop) gets its home screen directly over it, under that screen, never above.
TEST_F(CoveredScreensTest, HomeOpensDirectlyOverTheGameUnderAScreenAlreadyThere) {
  BootScripted(1);
  Screens().OpenScene(SceneID::Shop);
  Settle();
  Screens().ReloadScene(SceneID::Gameplay);
  ASSERT_TRUE(RunUntil([&] { return !SameGame() && Gameplay::Instance() && Shown<SceneBase>(SceneID::Home); }, 180));
  Settle();
  std::vector<SceneID> order;
  for (auto& s : Screens().VisibleScenes()) order.push_back(s->id);
  EXPECT_EQ(order, (std::vector<SceneID>{SceneID::Gameplay, SceneID::Home, SceneID::Shop}));
  // Drawn in that order too: a tap in the middle of the screen is the shop's.
  Graphic* hit = EventSystem::RaycastGraphic({540, 960});
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->transform()->IsChildOf(Shown<SceneBase>(SceneID::Shop)->transform()));
  Back();
  Settle();
  EXPECT_EQ(Screens().VisibleScenes().back()->id, SceneID::Home);
}

// Every themed part of a screen wears the running level's theme.
void ExpectThemed(SceneBase* screen, const std::string& when) {
  ASSERT_NE(screen, nullptr) << when;
  int tints = 0;
  for (ThemeTint* t : screen->gameObject()->GetComponentsInChildren<ThemeTint>()) {
    Graphic* g = t->gameObject()->GetComponent<Graphic>();
    if (!g) continue;
    const Color want = ThemeTint::Pick(t->source, t->shade, t->alpha, Color{});
    EXPECT_NEAR(g->color().r, want.r, 1e-3f) << when << ": " << t->gameObject()->name();
    EXPECT_NEAR(g->color().g, want.g, 1e-3f) << when << ": " << t->gameObject()->name();
    EXPECT_NEAR(g->color().b, want.b, 1e-3f) << when << ": " << t->gameObject()->name();
    ++tints;
  }
  EXPECT_GT(tints, 0) << when;
}

// Home over a new level, after a restart and after a skin chosen in the shop
// (which reloads the level under the home screen), in the new level's colours.
TEST_F(CoveredScreensTest, HomeTakesTheNewLevelsThemeEachTime) {
  BootScripted(1);
  for (int i = 0; i < 3; ++i) {
    Hud()->Restart();
    ASSERT_TRUE(RunUntil([&] { return !SameGame() && Gameplay::Instance() && Home(); }, 120));
    Settle();
    ExpectThemed(Home(), "after restart " + std::to_string(i));
    gameId = Gameplay::Instance()->InstanceId();
    Tap(540, 1100);
    Settle();
  }
  for (int i = 0; i < 3; ++i) {
    Back();  // back on play does nothing; home comes with the next level
    Hud()->Restart();
    ASSERT_TRUE(RunUntil([&] { return Home() && Home()->gameObject()->activeInHierarchy(); }, 120));
    Settle();
    gameId = Gameplay::Instance()->InstanceId();
    TapOn(engine->Find("ShopButton")->transform());
    Settle();
    auto views = Shown<SceneBase>(SceneID::Shop)->gameObject()->GetComponentsInChildren<ShopItemView>();
    ASSERT_FALSE(views.empty());
    views.front()->Select();
    ASSERT_TRUE(RunUntil([&] { return !SameGame() && Gameplay::Instance() && Gameplay::Instance()->IsPlaying(); },
                         180));
    Settle();
    ExpectThemed(Home(), "after a skin chosen " + std::to_string(i));
    Tap(540, 1100);
    Settle();
  }
}

// A tap on the caption under an icon presses its button, and does not start the game.
TEST_F(CoveredScreensTest, TheCaptionsUnderHomesIconsArePartOfTheirButtons) {
  Boot(QuietOptions(), [&] { ads = &ScriptedAds::Install(*engine); });
  Vector2 caption = CentreOf(engine->Find("ShopButton")->transform()->Find("Caption"));
  Tap(caption);
  Settle();
  EXPECT_NE(Shown<SceneBase>(SceneID::Shop), nullptr) << "the shop opens";
  Back();
  Settle();
  ASSERT_NE(Shown<SceneBase>(SceneID::Home), nullptr);
  Tap(CentreOf(engine->Find("RateButton")->transform()->Find("Caption")));
  Settle();
  ASSERT_FALSE(Screens().VisiblePopups().empty());
  EXPECT_EQ(Screens().VisiblePopups().back()->id, SceneID::Rate);
  EXPECT_NE(Shown<SceneBase>(SceneID::Home), nullptr) << "home stays: the game did not start";
}

// Under home the badge's place is home's: a tap there closes home and plays, as
// anywhere outside home's buttons, and the badge neither takes it nor opens its popup.
TEST_F(CoveredScreensTest, UnderHomeATapWhereTheBadgeShowsReachesHome) {
  BootScripted(1);
  ASSERT_NO_FATAL_FAILURE(ShowBadge());
  const Vector2 badge = BadgeAt();
  Screens().OpenScene(SceneID::Home);
  Settle();
  ASSERT_NE(Home(), nullptr);
  Tap(badge);
  Settle();
  EXPECT_EQ(Home(), nullptr) << "home closed for play";
  EXPECT_TRUE(Screens().VisiblePopups().empty()) << "no item popup";
  EXPECT_TRUE(SameGame());
}

// The badge's count of levels left follows the level: one less once the level is won.
TEST_F(CoveredScreensTest, TheBadgeCountsTheLevelsLeftAfterAWin) {
  BootScripted(1);
  ASSERT_NO_FATAL_FAILURE(ShowBadge());
  EXPECT_EQ(Hud()->avaibleItemText->text(), "2");
  ASSERT_NO_FATAL_FAILURE(WinToComplete());
  EXPECT_EQ(Hud()->avaibleItemText->text(), "1");
}

// From the splash to the end of the home screen the in-game buttons stay hidden
// (the restart button would lie where the sound switch comes).
TEST_F(CoveredScreensTest, TheInGameButtonsStayHiddenUntilHomeCloses) {
  StartBoot(QuietOptions());
  bool homeSeen = false;
  for (int i = 0; i < 240; ++i) {
    Frames(1);
    GameObject* restart = engine->Find("RestartButton");
    EXPECT_FALSE(restart && restart->activeInHierarchy()) << "frame " << i;
    homeSeen = homeSeen || Home();
  }
  ASSERT_TRUE(homeSeen);
  Tap(540, 1100);
  Settle();
  EXPECT_TRUE(engine->Find("RestartButton")->activeInHierarchy()) << "in play";
}

// The screen box of a control, origin bottom-left.
Rect Box(const Component* c) {
  Vector3 k[4];
  c->gameObject()->GetComponent<RectTransform>()->GetScreenCorners(k);
  return Rect::MinMax(std::min(k[0].x, k[2].x), std::min(k[0].y, k[2].y), std::max(k[0].x, k[2].x),
                      std::max(k[0].y, k[2].y));
}
// No control that can be pressed (a touch at its middle reaches it) lies under the message.
void ExpectToastClear(Engine& engine, const std::string& when) {
  services::Toast* toast = services::Toast::Current();
  ASSERT_TRUE(toast && toast->Showing()) << when;
  const Rect pill = Box(toast->transform()->Find("Pill"));
  int pressable = 0;
  for (Selectable* s : engine.FindObjectsOfType<Selectable>()) {
    const Rect box = Box(s);
    if (EventSystem::RaycastSelectable(box.center()) != s) continue;
    ++pressable;
    EXPECT_FALSE(pill.Overlaps(box)) << when << ": the message covers " << s->gameObject()->name();
  }
  EXPECT_GT(pressable, 0) << when;
}

// "Not available" keeps clear of the buttons, on the revive screen where it is
// asked for and on the screens that follow while it is still shown; and REVIVE
// looks disabled while no video can be had.
TEST_F(CoveredScreensTest, TheToastSitsClearOfTheButtonsAndReviveShowsNoVideo) {
  BootScripted(1);
  ads->rewardedAvailable = false;
  ASSERT_NO_FATAL_FAILURE(LoseToRevive());
  Frames(1);
  CanvasGroup* look = Revive()->reviveLook.Get();
  ASSERT_NE(look, nullptr);
  EXPECT_FLOAT_EQ(look->alpha(), UIRevive::kUnavailableAlpha);
  TapOn(engine->Find("ReviveButton")->transform());
  Frames(2);
  ExpectToastClear(*engine, "over revive");
  EXPECT_TRUE(Revive()->Counting()) << "asked and refused: the countdown goes on";
  ads->rewardedAvailable = true;
  Frames(1);
  EXPECT_FLOAT_EQ(look->alpha(), 1.f);

  // Declined at once: the message was about the revive screen and goes with it,
  // where it stands, rather than come onto home.
  services::Toast* toast = services::Toast::Current();
  auto pillAt = [&] {
    return toast->transform()->Find("Pill")->gameObject()->GetComponent<RectTransform>()->anchoredPosition().y;
  };
  const float at = pillAt();
  TapOn(engine->Find("NoThanksButton")->transform());
  ASSERT_TRUE(RunUntil([&] { return toast->Opacity() == 0.f; }, 30)) << "it fades out at once";
  EXPECT_EQ(pillAt(), at) << "it stays where it was said";
  ASSERT_TRUE(RunUntil([&] { return Home() && !Screens().Busy(); }, 120));
  EXPECT_FALSE(toast->Showing());

  Tap(540, 1100);
  Settle();
  game = Gameplay::Instance();
  ASSERT_NO_FATAL_FAILURE(WinToComplete());
  services::Toast::Show(Ads::REWARDED_VIDEO_FAIL_MESSAGE);
  Frames(2);
  ExpectToastClear(*engine, "over level complete");
}

// "No video", answered after the back key on revive (which waits for the
// answer), stays with the revive screen: it is not carried onto home.
TEST_F(CoveredScreensTest, TheNoVideoMessageDoesNotCarryOverOntoHome) {
  BootScripted(1);
  ASSERT_NO_FATAL_FAILURE(LoseToRevive());
  TapOn(engine->Find("ReviveButton")->transform());
  Frames(2);
  ASSERT_TRUE(Revive()->Requesting());
  Back();
  ads->rv.showFailed({3, "no fill"});
  Frames(1);
  services::Toast* toast = services::Toast::Current();
  ASSERT_NE(toast, nullptr);
  ASSERT_TRUE(RunUntil([&] { return Home() && Home()->gameObject()->activeInHierarchy() && !Screens().Busy(); }, 180));
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    ASSERT_EQ(toast->Opacity(), 0.f) << "frame " << i << " of home: " << toast->Message();
  }
}

// The union of the screen boxes of everything drawn under `root`.
Rect Drawn(GameObject* root) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (Graphic* g : root->GetComponentsInChildren<Graphic>()) {
    if (!g->IsActiveAndEnabled()) continue;
    const Rect b = Box(g);
    x0 = std::min(x0, b.xMin()), y0 = std::min(y0, b.yMin());
    x1 = std::max(x1, b.xMax()), y1 = std::max(y1, b.yMax());
  }
  return Rect::MinMax(x0, y0, x1, y1);
}

// The level-complete screen in each of its cases: the title, what it presents
// and NEXT never overlap; with neither a skin nor a video it shows the result.
TEST_F(CoveredScreensTest, LevelCompleteLaysItsCasesOutApartAndShowsTheResultWhenItHasNothingElse) {
  struct Case {
    int level;
    const char* what;
  };
  for (const Case c : {Case{5, "the next skin"}, Case{3, "a new skin"}, Case{31, "neither"}}) {
    SCOPED_TRACE(c.what);
    // A studio build promotes another app's video where the shipped game has nothing else.
    if (build::kXPromo && c.level == 31) continue;
    BootScripted(c.level - 1);
    game->SetScore(41);
    ASSERT_NO_FATAL_FAILURE(c.level == 31 ? SmashToComplete() : WinToComplete());
    Seconds(0.5f);
    UIComplete* s = Complete();
    GameObject* shown = c.level == 5 ? s->nextBall->gameObject() : c.level == 3 ? s->newBall->gameObject()
                                                                                : s->resultRT->gameObject();
    ASSERT_TRUE(shown->activeInHierarchy());
    const Rect title = Drawn(s->completeRT->gameObject()), middle = Drawn(shown),
               next = Drawn(engine->Find("NextButton"));
    EXPECT_FALSE(title.Overlaps(middle)) << "the title and the middle";
    EXPECT_FALSE(middle.Overlaps(next)) << "the middle and NEXT";
    EXPECT_FALSE(title.Overlaps(next));
    if (c.level == 31) {
      // Every ring of the tower, broken on the way down.
      ASSERT_GT(game->GetBall()->TotalLayer(), 10);
      EXPECT_EQ(s->ringsText->text(), std::to_string(game->GetBall()->TotalLayer()));
      EXPECT_EQ(s->bestText->text(), std::to_string(Statistics::Instance()->BestScore()));
      EXPECT_GE(Statistics::Instance()->BestScore(), 41);
    } else {
      EXPECT_FALSE(s->resultRT->gameObject()->activeSelf());
    }
  }
}

// Where the game cannot quit (a page in a browser) the back key on home asks nothing.
TEST_F(CoveredScreensTest, WithoutAnAppToQuitTheBackKeyOnHomeAsksNothing) {
  BootScripted(1);
  Hud()->Restart();
  ASSERT_TRUE(RunUntil([&] { return Home() && !Screens().Busy(); }, 120));
  script->canQuit = false;
  Back();
  Settle();
  EXPECT_TRUE(Screens().VisiblePopups().empty());
  EXPECT_NE(Shown<SceneBase>(SceneID::Home), nullptr);
  script->canQuit = true;
  Back();
  Settle();
  ASSERT_FALSE(Screens().VisiblePopups().empty());
  EXPECT_EQ(Screens().VisiblePopups().back()->id, SceneID::Exit);
}

// The level-complete screen's only way out is the next level: the back key takes it too.
TEST_F(CoveredScreensTest, BackOnLevelCompleteLeadsToTheNextLevel) {
  BootScripted(1);
  ASSERT_NO_FATAL_FAILURE(WinToComplete());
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
