// A new player's first minute in the booted game: the hints that teach holding
// and the dark slices, the level's progress bar, the coins a win brings and
// their flight into the wallet, the haptics and the shake.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Ball.h"
#include "core/Gameplay.h"
#include "foundation/Config.h"
#include "levelgen/Fragment.h"
#include "levelgen/Layer.h"
#include "levelgen/Level.h"
#include "platform/device/Device.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/RectTransform.h"
#include "player/Hints.h"
#include "player/Preference.h"
#include "player/Profile.h"
#include "shell/screens/FirstPlayHint.h"
#include "shell/screens/LevelProgress.h"
#include "shell/screens/UIComplete.h"
#include "support/BootedGame.h"

namespace ringfall::testing {
namespace {

using namespace platform;
using Lesson = Hints::Lesson;

class FirstMinute : public BootedGameTest {
 protected:
  Level& Tower() { return *Game().GetLevel(); }
  Ball& TheBall() { return *Game().GetBall(); }
  FirstPlayHint& Hint() { return *FindObjectOfType<FirstPlayHint>(); }
  // A finger on the tower, in the middle of the screen, away from every button.
  void Hold() { engine->input().FingerDown(0, {540, 820}); }
  void Lift() { engine->input().FingerUp(0, {540, 820}); }
  // Closes home with a short tap, as a player's first touch does, and lets it go.
  void IntoPlay() {
    Tap(540, 1100);
    Seconds(1.f);
    ASSERT_EQ(Home(), nullptr);
  }
  // The game on a new, empty data folder.
  void FreshBoot(const services::ServiceOptions& options) {
    engine.reset();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path(), ec))
      std::filesystem::remove_all(entry.path(), ec);
    Boot(options);
  }
};

TEST_F(FirstMinute, HoldToSmashShowsOnAFreshProfileUntilAHalfSecondSmashAndNeverAgain) {
  Boot();
  EXPECT_EQ(Hint().Showing(), Lesson::None) << "nothing over the home screen";
  MakeTopRings(-1, FragmentType::Glass);
  IntoPlay();
  EXPECT_EQ(Hint().Showing(), Lesson::HoldToSmash);

  // A third of a second is not yet the lesson.
  Hold();
  Frames(20);
  EXPECT_EQ(TheBall().State(), BallState::Smashing);
  Lift();
  Seconds(0.5f);
  EXPECT_FALSE(Hints::Instance()->HoldLearned());
  EXPECT_EQ(Hint().Showing(), Lesson::HoldToSmash);

  // Half a second held down is; the hint fades and the settings keep it.
  Hold();
  Frames(29);
  EXPECT_FALSE(Hints::Instance()->HoldLearned()) << "29 frames are a hair under half a second";
  Frames(1);
  EXPECT_TRUE(Hints::Instance()->HoldLearned());
  Lift();
  Seconds(0.5f);
  EXPECT_EQ(Hint().Showing(), Lesson::None);
  EXPECT_EQ(PlayerPrefs::GetInt(Hints::HINT_HOLD_TO_SMASH), 1);
  Frames(2);

  Boot();
  IntoPlay();
  Seconds(2.f);
  EXPECT_EQ(Hint().Showing(), Lesson::None) << "never again after a restart";
}

TEST_F(FirstMinute, APlayerWhoHasWonLevelsBeforeTheHintsCameIsNotToldToHold) {
  Boot(6);
  IntoPlay();
  Seconds(1.f);
  EXPECT_EQ(Hint().Showing(), Lesson::None);
  EXPECT_FALSE(PlayerPrefs::HasKey(Hints::HINT_HOLD_TO_SMASH)) << "nothing is written for it";
}

TEST_F(FirstMinute, AfterADeathOnADarkSliceTheNextAttemptStartsWithAvoidTheDark) {
  Boot();
  MakeTopRings(1, FragmentType::Obstacle);
  IntoPlay();
  Hold();
  ASSERT_TRUE(RunUntil([&] { return Game().IsLost(); }, 120));
  Lift();
  Frames(1);
  EXPECT_TRUE(Hints::Instance()->DarkOwed());
  EXPECT_FALSE(Hints::Instance()->HoldLearned()) << "the smash that died was shorter than half a second";

  Boot();  // the next attempt, after a restart
  EXPECT_EQ(Hint().Showing(), Lesson::None) << "not over the home screen";
  MakeTopRings(-1, FragmentType::Glass);
  IntoPlay();  // the tap that closes home does not count: the hint was not up yet
  EXPECT_EQ(Hint().Showing(), Lesson::AvoidTheDark);
  EXPECT_TRUE(Hints::Instance()->DarkOwed());
  // A press made with it up, lifted with the ball alive, is the lesson; the hold hint comes next.
  Hold();
  Frames(6);
  Lift();
  Frames(2);
  EXPECT_TRUE(Hints::Instance()->DarkLearned());
  Seconds(0.5f);
  EXPECT_EQ(Hint().Showing(), Lesson::HoldToSmash);

  // Learned is learned: a later death on a dark slice owes it no more, nor does a restart.
  MakeTopRings(1, FragmentType::Obstacle);
  Hold();
  ASSERT_TRUE(RunUntil([&] { return Game().IsLost(); }, 120));
  Lift();
  Frames(2);
  EXPECT_TRUE(Hints::Instance()->DarkLearned());
  EXPECT_EQ(PlayerPrefs::GetInt(Hints::HINT_AVOID_THE_DARK), 2);
  Boot();
  IntoPlay();
  EXPECT_EQ(Hint().Showing(), Lesson::HoldToSmash);
}

// The screen box of a control, in pixels from the bottom left.
Rect ScreenBox(const Component* c) {
  Vector3 k[4];
  c->gameObject()->GetComponent<RectTransform>()->GetScreenCorners(k);
  return Rect::MinMax(std::min(k[0].x, k[2].x), std::min(k[0].y, k[2].y), std::max(k[0].x, k[2].x),
                      std::max(k[0].y, k[2].y));
}

// The hints keep off the ball's path: all of them in the lower third of the
// screen, below the ball and the slices it is about to land on, and the hand
// and the dark slice beside the tower (at its widest), not over it.
TEST_F(FirstMinute, TheHintsLieInTheLowerThirdWithTheirPicturesBesideTheTower) {
  for (Lesson lesson : {Lesson::HoldToSmash, Lesson::AvoidTheDark}) {
    SCOPED_TRACE(lesson == Lesson::HoldToSmash ? "hold to smash" : "avoid the dark");
    Boot();
    if (lesson == Lesson::AvoidTheDark) Hints::Instance()->OweDark();
    IntoPlay();
    ASSERT_EQ(Hint().Showing(), lesson);
    const float w = static_cast<float>(engine->options().screenWidth);
    const float h = static_cast<float>(engine->options().screenHeight);

    // Where the game is drawn: the ball, and every vertex of the rings shown.
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const Matrix4x4 toClip = camera->projectionMatrix() * camera->worldToCameraMatrix();
    auto onScreen = [&](Vector3 world) {
      const Vector3 ndc = toClip.MultiplyPoint(world);
      return Vector2{(ndc.x + 1.f) * 0.5f * w, (ndc.y + 1.f) * 0.5f * h};
    };
    EXPECT_GT(onScreen(TheBall().transform()->position()).y, h / 3.f) << "the ball is above the lower third";
    // Each ring as wide as a level's rings can be.
    const float widest = 1.f + Tower().LayerOverDistanceScale;
    std::vector<Vector2> tower;
    for (auto& ring : Tower().Layers) {
      if (!ring->gameObject()->activeInHierarchy()) continue;
      const Vector3 scale = ring->transform()->localScale();
      ring->transform()->SetLocalScale({widest, scale.y, widest});
      for (auto& f : ring->Fragments())
        if (auto* mesh = f->gameObject()->GetComponent<MeshFilter>(); mesh && mesh->sharedMesh())
          for (const Vector3& v : mesh->sharedMesh()->vertices())
            tower.push_back(onScreen(f->transform()->TransformPoint(v)));
    }
    ASSERT_GT(tower.size(), 100u);

    int drawn = 0;
    for (Graphic* g : Hint().gameObject()->GetComponentsInChildren<Graphic>()) {
      if (!g->IsActiveAndEnabled()) continue;
      ++drawn;
      const Rect box = ScreenBox(g);
      EXPECT_LE(box.yMax(), h / 3.f + 1.f) << g->gameObject()->name() << " reaches up to " << h - box.yMax();
    }
    EXPECT_GE(drawn, 3);
    // The picture: the tower's widest at the picture's rows stays short of it.
    Transform* picture =
        Hint().transform()->Find(lesson == Lesson::HoldToSmash ? "HoldToSmash/Hand" : "AvoidTheDark/Slice");
    ASSERT_NE(picture, nullptr);
    const Rect box = ScreenBox(picture);
    int covered = 0;
    for (const Vector2& v : tower) covered += box.Contains(v);
    EXPECT_EQ(covered, 0) << "of the tower's points lie under the " << picture->gameObject()->name() << " at "
                          << box.xMin() << "," << box.yMin() << " - " << box.xMax() << "," << box.yMax();
  }
}

TEST_F(FirstMinute, TheProgressBarFillsWithTheShareOfRingsBrokenAndIsFullOnAWin) {
  Boot();
  auto* progress = FindObjectOfType<LevelProgress>();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->levelText->text(), "1");
  EXPECT_EQ(progress->nextText->text(), "2");
  EXPECT_TRUE(progress->bar->activeInHierarchy()) << "under the level title, over home too";
  EXPECT_EQ(progress->fill->fillAmount(), 0.f);
  MakeTopRings(-1, FragmentType::Glass);
  const int rings = static_cast<int>(Tower().Layers.size());
  IntoPlay();
  Hold();
  for (int broken : {5, 20, rings - 1}) {
    ASSERT_TRUE(RunUntil([&] { return Game().Score() >= broken; }, 600)) << broken;
    Frames(1);
    const int now = rings - static_cast<int>(Tower().Layers.size());
    EXPECT_EQ(now, Game().Score()) << "a point a ring";
    EXPECT_FLOAT_EQ(LevelProgress::Share(Game()), static_cast<float>(now) / static_cast<float>(rings));
    EXPECT_FLOAT_EQ(progress->fill->fillAmount(), LevelProgress::Share(Game()));
  }
  ASSERT_TRUE(RunUntil([&] { return Game().IsWon(); }, 600));
  Lift();
  Frames(1);
  EXPECT_EQ(progress->fill->fillAmount(), 1.f);
  EXPECT_EQ(progress->levelText->text(), "1") << "the numbers of the level played, not of the next";
  Seconds(2.f);
  ASSERT_NE(Screens().GetLoadedScene(SceneID::Complete), nullptr);
  EXPECT_FALSE(progress->bar->activeSelf()) << "the level-complete screen has the top of the screen";
}

// Coins per win from the remote value: none, the default, another value, one out of range.
TEST_F(FirstMinute, AWinGrantsTheRemoteCoinsSavedWithTheLevelAndFliesThemIntoTheWallet) {
  struct Case {
    const char* document;  // null: no remote values
    int coins;
  } cases[] = {{nullptr, 10},
               {R"({"coins_per_win": 0})", 0},
               {R"({"coins_per_win": 25})", 25},
               {R"({"coins_per_win": -4})", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document ? c.document : "no remote values");
    services::ServiceOptions o = QuietOptions();
    TempDir elsewhere;  // not in the data folder, which each case empties
    const auto remote = elsewhere.path() / "remote.json";
    if (c.document) {
      ASSERT_TRUE(Files::WriteText(remote, c.document));
      o.remoteConfig = remote.string();
    }
    FreshBoot(o);
    std::filesystem::remove(remote);
    EXPECT_EQ(Config::Instance()->CoinsPerWin(), c.coins);
    MakeTopRings(-1, FragmentType::Glass);
    IntoPlay();
    Hold();
    ASSERT_TRUE(RunUntil([&] { return Game().IsWon(); }, 600));
    Lift();
    EXPECT_EQ(Profile::Instance()->CoinAmount(), c.coins);
    EXPECT_EQ(Game().CoinsWon(), c.coins);

    // The screen: the wallet shows the coins before the win, "+N" flies in, then the new sum.
    Seconds(1.7f);
    auto* complete = dynamic_cast<UIComplete*>(Screens().GetLoadedScene(SceneID::Complete));
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(complete->coinCounter->gameObject()->activeSelf(), c.coins > 0) << "no wallet without coins";
    EXPECT_EQ(complete->coinFly->gameObject()->activeSelf(), c.coins > 0);
    if (c.coins > 0) {
      EXPECT_EQ(complete->coinFlyText->text(), "+" + std::to_string(c.coins));
      EXPECT_EQ(complete->coinText->text(), "0");
      Seconds(1.5f);
      EXPECT_EQ(complete->coinText->text(), std::to_string(c.coins));
      EXPECT_FALSE(complete->coinFly->gameObject()->activeSelf()) << "it has landed";
    }

    // Saved with the level: a restart finds both.
    Boot(o);
    EXPECT_EQ(Profile::Instance()->Level(), 2);
    EXPECT_EQ(Profile::Instance()->CoinAmount(), c.coins);
  }
}

// A tick for every ring broken and a strong buzz on the death, only with the switch
// on; the death shakes the picture, never the camera the ball's rules read.
TEST_F(FirstMinute, HapticsFollowTheSwitchAndTheDeathShakesThePictureOnly) {
  for (bool vibration : {true, false}) {
    SCOPED_TRACE(vibration ? "vibration on" : "vibration off");
    Boot();
    Preference::Instance()->SetVibrationOn(vibration);
    MakeTopRings(-1, FragmentType::Glass);
    for (auto& f : Tower().Layers[static_cast<size_t>(Tower().TopVisible - 4)]->Fragments())
      f->SetType(FragmentType::Obstacle);
    IntoPlay();
    const int ticks = Device::HapticCount(Haptic::Tick), strong = Device::VibrateCount();
    const int score = Game().Score();
    Hold();
    ASSERT_TRUE(RunUntil([&] { return Game().IsLost(); }, 120));
    Lift();
    const int broken = Game().Score() - score;
    EXPECT_GE(broken, 3);
    EXPECT_EQ(Device::HapticCount(Haptic::Tick) - ticks, vibration ? broken : 0);
    EXPECT_EQ(Device::VibrateCount() - strong, vibration ? 1 : 0);

    auto* camera = Game().GetCameraController();
    const Vector3 at = camera->transform()->position();
    Frames(3);
    EXPECT_GT(camera->ShakeAmplitude(), 0.f);
    const Vector3 offset = camera->gameObject()->GetComponent<Camera>()->viewOffset;
    EXPECT_GT(std::abs(offset.x) + std::abs(offset.y), 0.f) << "the picture shakes";
    EXPECT_EQ(camera->transform()->position().x, at.x) << "the camera itself stays";
    Seconds(1.f);
    EXPECT_EQ(camera->ShakeAmplitude(), 0.f);
    EXPECT_EQ(camera->gameObject()->GetComponent<Camera>()->viewOffset.y, 0.f);
  }
}

}  // namespace
}  // namespace ringfall::testing
