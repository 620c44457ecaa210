/*
 * Plays whole attempts on the headless game and checks the rules of play: scoring, ring contacts,
 * the jump, the fire gauge, input, the events sent and what is kept on disk. StartLevel leaves the
 * ball in play. Tests that need a known tower then retype its top rings, queue a press for the
 * next frame and step frames until the state they wait for. Those that read the events install a
 * sink and raise the static ServicesReady before StartLevel, because the start event goes out
 * during it, and lower the flag at the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/Session.h"
#include "foundation/Config.h"
#include "foundation/EventManager.h"
#include "integration/GameFixture.h"
#include "platform/device/Device.h"
#include "platform/io/Files.h"
#include "platform/ui/EventSystem.h"
#include "player/Statistics.h"
#include "services/ServiceHost.h"
#include "shell/GameManager.h"
#include "support/RecordingSink.h"

using namespace ringfall;
using namespace ringfall::platform;
using ringfall::testing::GameTest;
using ringfall::testing::RecordingSink;

using GameplayTest = GameTest;

TEST_F(GameplayTest, AWinRaisesTheLevelCarriesTheScoreAndCountsThePlay) {
  StartLevel(1);
  // Counted before play, because Layers shrinks as the rings break.
  int rings = static_cast<int>(level().Layers.size());
  ASSERT_TRUE(WinWithBot(60 * 60));
  EXPECT_EQ(game().Score(), rings) << "one point per ring";
  EXPECT_EQ(Profile::Instance()->Score(), rings);
  EXPECT_EQ(Profile::Instance()->Level(), 2);
  EXPECT_EQ(Statistics::Instance()->PlayCount(), 1);
  Frames(2);
  // The progress is on disk: a new run of the game finds it.
  Restart();
  EXPECT_EQ(Profile::Instance()->Level(), 2);
  EXPECT_EQ(Profile::Instance()->Score(), rings);
}

TEST_F(GameplayTest, AWinAtTheTopOfTheCountersKeepsThemThere) {
  constexpr int kTop = 2147483647;
  // Room for three more points under a tower of over a hundred rings: 2147483644 + 3 is the
  // largest int, so the fourth ring would overflow a plain sum.
  Profile::Instance()->SetScore(kTop - 3);
  Statistics::Instance()->SetPlayCount(kTop);
  StartLevel(kTop);
  EXPECT_GT(level().Layers.size(), 100u) << "the tallest tower";
  // With glass all the way down, one press held to the end wins without meeting an obstacle.
  MakeTopRings(static_cast<int>(level().Layers.size()), FragmentType::Glass);
  Press();
  ASSERT_TRUE(RunUntil([&] { return game().IsWon(); }, 60 * 60));
  EXPECT_EQ(game().Score(), kTop);
  EXPECT_EQ(Profile::Instance()->Level(), kTop) << "the last level stays the last";
  EXPECT_EQ(Statistics::Instance()->PlayCount(), kTop);
  Frames(2);
  Restart();
  content::RegisterGameContent(*engine);
  EXPECT_EQ(Profile::Instance()->Level(), kTop);
  EXPECT_EQ(Profile::Instance()->Score(), kTop);
}

TEST_F(GameplayTest, ALossResetsTheScoreAndKeepsTheLevel) {
  // Set before the level starts, since the attempt takes its opening score from the profile.
  Profile::Instance()->SetScore(17);
  StartLevel(8);
  EXPECT_EQ(game().Score(), 17) << "the score carried from earlier levels";
  // Only the top ring matters here: the held ball loses on its first contact.
  MakeTopRings(1, FragmentType::Obstacle);
  // The count is shared by the whole process and may not start at zero, so the loss is measured as
  // a difference of one.
  int vibrations = Device::VibrateCount();
  Press();
  ASSERT_TRUE(RunUntil([&] { return game().IsLost(); }, 300));
  EXPECT_EQ(Profile::Instance()->Score(), 0);
  EXPECT_EQ(Profile::Instance()->Level(), 8);
  EXPECT_EQ(Statistics::Instance()->PlayCount(), 0);
  EXPECT_EQ(Device::VibrateCount(), vibrations + 1);
  // The ball burst into its shards.
  EXPECT_FALSE(ball().Model()->gameObject()->activeSelf());
  EXPECT_TRUE(ball().ballParts[0]->gameObject()->activeSelf());
  // A revive goes on from the score of the loss.
  int shown = game().Score();
  game().Revive();
  EXPECT_TRUE(game().IsPlaying());
  EXPECT_EQ(game().Score(), shown);
  EXPECT_TRUE(ball().Model()->gameObject()->activeSelf());
}

// Every contact of a smash: held or not, on Glass or an Obstacle, with the
// shield, with the fire.
TEST_F(GameplayTest, ContactTable) {
  // The touch, shield and fire at the moment of contact, and what must follow. "bounce" and
  // "punch" end alike, with no ring broken and the shield gone; they differ in whether the finger
  // was down.
  struct Case {
    const char* name;
    FragmentType type;
    bool held, safe, fire;
    const char* outcome;  // "through", "bounce-break", "bounce", "punch", "lose"
  };
  const Case cases[] = {
      {"glass held", FragmentType::Glass, true, false, false, "through"},
      {"glass released", FragmentType::Glass, false, false, false, "bounce-break"},
      {"obstacle released", FragmentType::Obstacle, false, false, false, "bounce"},
      {"obstacle released with shield", FragmentType::Obstacle, false, true, false, "bounce"},
      {"obstacle held", FragmentType::Obstacle, true, false, false, "lose"},
      {"obstacle held with shield", FragmentType::Obstacle, true, true, false, "punch"},
      {"obstacle held on fire", FragmentType::Obstacle, true, false, true, "through"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A restart for each case keeps the gauge, the shield or a loss from carrying over into the
    // next one.
    Restart();
    content::RegisterGameContent(*engine);
    StartLevel(5);
    // The rings under the tested one are glass too, so a generated obstacle cannot end a smash
    // that should go through.
    MakeTopRings(3, FragmentType::Glass);
    if (c.fire) {
      // One ring short of a full gauge: the first held ring lights the fire.
      ball().SetComboProgress(0.96f);
      // The top ring only feeds the gauge: 0.96 plus a ring's 0.05 passes 1 and lights the fire.
      // The ring below it gets the type under test.
      MakeTopRings(1, FragmentType::Glass);
      for (auto& f : level().Layers[static_cast<size_t>(level().TopVisible - 1)]->Fragments()) f->SetType(c.type);
    } else {
      MakeTopRings(1, c.type);
    }
    int topBefore = static_cast<int>(level().Layers.size());
    int scoreBefore = game().Score();
    Press();
    Frames(1);
    ASSERT_EQ(ball().State(), BallState::Smashing);
    // Let go only once the smash has begun, so the ball is already on its way down and meets the
    // ring with the finger up.
    if (!c.held) Release();
    ball().SetSafe(c.safe);
    if (c.fire) {
      // Lighting the fire has already broken a ring and scored, so both baselines are taken again.
      // Otherwise "through" would count two rings instead of one.
      ASSERT_TRUE(RunUntil([&] { return ball().SuperTime() > 0.f; }, 120));
      topBefore = static_cast<int>(level().Layers.size());
      scoreBefore = game().Score();
    }
    // Until the next contact is resolved.
    RunUntil(
        [&] {
          // A ring going through leaves the ball smashing, a bounce may leave the ring count
          // alone, and a loss ends play, so all three are watched. Running into the limit is not
          // checked here; the outcome's own checks catch it.
          return static_cast<int>(level().Layers.size()) != topBefore || ball().State() != BallState::Smashing ||
                 !game().IsPlaying();
        },
        120);
    std::string outcome = c.outcome;
    int broken = topBefore - static_cast<int>(level().Layers.size());
    if (outcome == "through") {
      EXPECT_EQ(broken, 1);
      EXPECT_EQ(ball().State(), BallState::Smashing);
      EXPECT_EQ(game().Score(), scoreBefore + 1);
    } else if (outcome == "bounce-break") {
      EXPECT_EQ(broken, 1);
      EXPECT_EQ(ball().State(), BallState::Bouncing);
      EXPECT_FALSE(ball().Safe());
    } else if (outcome == "bounce") {
      EXPECT_EQ(broken, 0);
      EXPECT_EQ(ball().State(), BallState::Bouncing);
      // A released bounce costs the shield too, though nothing had to be warded off.
      EXPECT_FALSE(ball().Safe());
      EXPECT_TRUE(game().IsPlaying());
    } else if (outcome == "punch") {
      EXPECT_EQ(broken, 0);
      EXPECT_EQ(ball().State(), BallState::Bouncing);
      EXPECT_FALSE(ball().Safe()) << "the shield is used up";
      EXPECT_TRUE(game().IsPlaying());
    } else {
      EXPECT_TRUE(game().IsLost());
    }
  }
}

TEST_F(GameplayTest, AJumpPeaksAfterAQuarterSecondOfFrameTime) {
  StartLevel(1);
  // Play() just started a normal jump: v0 = sqrt(2 * 9.8 * 1.5) = 5.42.
  const float v0 = std::sqrt(2.f * 9.8f * 1.5f);
  EXPECT_NEAR(v0, 5.42f, 0.01f);
  int frames = 0;
  // The cap ends the loop if the ball never turns.
  while (ball().State() == BallState::GoingUp && frames < 100) {
    Frames(1);
    ++frames;
  }
  // The top of the arc: arc time v0 / g = 0.553 s at twice the frame time, 0.277 s, 16.6 frames.
  EXPECT_NEAR(frames, 17, 1);
  EXPECT_EQ(ball().State(), BallState::Falling);
  // Measured from the ball's resting height, the peak gives back the 1.5 put into v0: v0 * v0 / (2
  // * 9.8) = 29.4 / 19.6.
  EXPECT_NEAR(ball().transform()->localPosition().y - ball().BounceY() - ball().RadiusMin, 1.5f, 0.02f);
}

TEST_F(GameplayTest, TwentyHeldRingsLightTheFireAndTheGaugeDrains) {
  StartLevel(12);
  // Twenty rings at 0.05 each fill the gauge; the twenty-first keeps glass under the ball when the
  // fire lights.
  MakeTopRings(21, FragmentType::Glass);
  Press();
  ASSERT_TRUE(RunUntil([&] { return ball().SuperTime() > 0.f; }, 300));
  EXPECT_EQ(game().Score(), 20);
  // Full, and already showing the fire's time left after this frame.
  EXPECT_NEAR(ball().ComboProgress(), 1.f, 0.01f);
  EXPECT_TRUE(ball().fireFx->isPlaying());
  // The fire burns two seconds, then the gauge is empty and hidden.
  Release();
  // Two seconds are 120 frames, so a limit of 200 leaves some slack.
  ASSERT_TRUE(RunUntil([&] { return ball().SuperTime() <= 0.f; }, 200));
  EXPECT_FALSE(ball().comboProgress->activeSelf());
  EXPECT_LE(ball().ComboProgress(), 0.01f);
  // Outside the fire the gauge drains one ring's worth (0.05) in 0.2 s while not smashing.
  ASSERT_TRUE(RunUntil([&] { return ball().State() != BallState::Smashing; }, 200));
  ball().SetComboProgress(0.5f);
  // Twelve frames are 0.2 s, so 0.5 falls by 0.05 to 0.45. The wait above matters, because the
  // gauge does not drain this way during a smash.
  Frames(12);
  EXPECT_NEAR(ball().ComboProgress(), 0.45f, 0.002f);
  ball().SetComboProgress(7.f);
  EXPECT_FLOAT_EQ(ball().ComboProgress(), 1.f) << "clamped";
}

TEST_F(GameplayTest, TheNewItemIsAnnouncedOncePerLevel) {
  StartLevel(3);
  int announced = 0;
  // The engine creates the component, so the counter it adds to is handed over afterwards by
  // pointer.
  struct Counter : MonoBehaviour {
    RF_COMPONENT(Counter)
   public:
    int* n = nullptr;
    void On(const std::any&) { ++*n; }
  };
  auto* counter = CreateObject("counter")->AddComponent<Counter>();
  counter->n = &announced;
  // Subscribed once the level is running, so the count covers the play, the win and the three
  // frames after it, in which a second announcement would show.
  EventManager::Instance()->Subscribe(EventType::AvaibleItem, {counter, &Counter::On});
  ASSERT_TRUE(WinWithBot(60 * 90));
  Frames(3);
  EXPECT_EQ(announced, 1);
}

TEST_F(GameplayTest, PitchRisesWithRingsAndComesToRestBelowOne) {
  StartLevel(1);
  // One ring more than the three waited for, so there is still glass below when the finger lifts.
  MakeTopRings(4, FragmentType::Glass);
  Press();
  ASSERT_TRUE(RunUntil([&] { return game().Score() >= 3; }, 200));
  Release();
  float peak = game().pitch;
  EXPECT_GE(peak, 1.29f);
  ASSERT_TRUE(RunUntil([&] { return ball().State() != BallState::Smashing; }, 200));
  Frames(30);
  EXPECT_LT(game().pitch, 1.f);
  // Together with the check above, this puts the resting pitch between 0.899 and 1.
  EXPECT_NEAR(game().pitch, 0.95f, 0.051f);
}

TEST_F(GameplayTest, InputTakesTheFirstTouchOutsideTheUIAndTheSpaceKey) {
  StartLevel(1);
  // A touch that begins over a button neither holds nor smashes; its end still releases.
  GameObject* canvas = engine->Find("Canvas");
  ASSERT_NE(canvas, nullptr);
  GameObject* button = CreateObject("Button", canvas->transform());
  // Stretched over the whole canvas, so the touch lands on it wherever it begins.
  button->AddComponent<RectTransform>()->Stretch();
  button->AddComponent<Image>();
  Frames(1);
  engine->input().FingerDown(3, {100, 100});
  Frames(1);
  EXPECT_FALSE(game().Touched());
  EXPECT_NE(ball().State(), BallState::Smashing);
  // With the button gone, it is finger 3, still down, that must keep the second finger out.
  Destroy(button);
  // A second finger is ignored while the first is down.
  engine->input().FingerDown(4, {200, 200});
  Frames(1);
  EXPECT_FALSE(game().Touched());
  // Both fingers are lifted and two frames pass, so the touch seen next can only come from the
  // key.
  engine->input().FingerUp(3, {100, 100});
  engine->input().FingerUp(4, {200, 200});
  Frames(2);
  // Space starts a smash; letting it go does not release.
  engine->input().KeyDown(KeyCode::Space);
  Frames(1);
  EXPECT_TRUE(game().Touched());
  EXPECT_EQ(ball().State(), BallState::Smashing);
  engine->input().KeyUp(KeyCode::Space);
  Frames(1);
  EXPECT_TRUE(game().Touched());
}

TEST_F(GameplayTest, LevelEventsAndScreensAreNamedForTheLevelPlayed) {
  std::vector<std::string> events;
  services::ServiceHost::Of(*engine).SetPrimarySink(std::make_unique<RecordingSink>(events));
  GameManager::ServicesReady = true;
  StartLevel(10);
  EXPECT_EQ(events, (std::vector<std::string>{"level_10_start"}));
  // Level 10 reaches the rating threshold: the rating request is made once per installation.
  EXPECT_TRUE(Statistics::Instance()->RatingRequestShown());
  EXPECT_FALSE(game().scoreText->gameObject()->activeSelf()) << "the score stays hidden by default";
  Frames(3);
  EXPECT_NE(Screens().GetLoadedScene(SceneID::Home), nullptr) << "the home screen opens over the level";
  MakeTopRings(1, FragmentType::Obstacle);
  Press();
  ASSERT_TRUE(RunUntil([&] { return game().IsLost(); }, 300));
  // The revive screen does not open on the frame of the loss, so it gets up to 90 frames.
  EXPECT_TRUE(RunUntil([&] { return Screens().GetLoadedScene(SceneID::Revive) != nullptr; }, 90));
  game().Revive();
  EXPECT_EQ(events, (std::vector<std::string>{"level_10_start", "level_10_failed", "level_10_revive"}));
  GameManager::ServicesReady = false;
}

TEST_F(GameplayTest, TheLevelCompleteScreenIsAskedForAfterOneAndAHalfSecondsOfRealTime) {
  StartLevel(1);
  ASSERT_TRUE(WinWithBot(60 * 60));
  engine->SetTimeScale(0.f);  // the wait is in real time
  // The wait is 90 frames long: 85 frames are 1.42 s, just short of it, and ten more make 1.58 s.
  Frames(85);
  EXPECT_EQ(Screens().GetLoadedScene(SceneID::Complete), nullptr);
  Frames(10);
  EXPECT_NE(Screens().GetLoadedScene(SceneID::Complete), nullptr);
  engine->SetTimeScale(1.f);
}

// A press on the very frame the last ring breaks must not win the level twice.
TEST_F(GameplayTest, APressOnTheWinningFrameWinsOnce) {
  std::vector<std::string> events;
  services::ServiceHost::Of(*engine).SetPrimarySink(std::make_unique<RecordingSink>(events));
  GameManager::ServicesReady = true;
  StartLevel(1);
  MakeTopRings(static_cast<int>(level().Layers.size()), FragmentType::Glass);
  // Down and up within one frame makes a fresh press on every frame, the winning one included.
  // Letting go of Space does not release the hold, so the ball goes on smashing.
  for (int i = 0; i < 60 * 30 && !game().IsWon(); ++i) {
    engine->input().KeyDown(KeyCode::Space);
    engine->input().KeyUp(KeyCode::Space);
    Frames(1);
  }
  ASSERT_TRUE(game().IsWon());
  // 80 frames are 1.33 s, which ends before the complete screen is asked for at 1.5 s, so these
  // presses still fall on the won level.
  for (int i = 0; i < 80; ++i) {
    engine->input().KeyDown(KeyCode::Space);
    engine->input().KeyUp(KeyCode::Space);
    Frames(1);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"level_1_start", "level_1_complete"}));
  EXPECT_EQ(Profile::Instance()->Level(), 2);
  game().Revive();
  EXPECT_TRUE(game().IsWon()) << "a won level cannot be revived into play";
  GameManager::ServicesReady = false;
}

// A game killed the moment a win is told (the event sent, the attempt line
// printed) has already kept the next level on disk.
TEST_F(GameplayTest, AWinIsOnDiskBeforeItIsTold) {
  // Reads the save file from inside the event call, so it sees the disk exactly as it is when the
  // win is told. Were the event sent before the save, the file would not yet hold level 2.
  struct SaveReadingSink : RecordingSink {
    using RecordingSink::RecordingSink;
    // Stays 0 if the win is never told and becomes -1 if the save is absent or does not open, so
    // neither can pass for level 2.
    int savedLevel = 0;
    void LogEvent(const std::string& name) override {
      RecordingSink::LogEvent(name);
      if (name != "level_1_complete") return;
      auto text = Files::ReadText(Profile::SavePath());
      auto record = text ? Profile::OpenSaveText(*text, Profile::PASSPHASE) : std::nullopt;
      savedLevel = record ? record->level : -1;
    }
  };
  std::vector<std::string> events;
  auto sink = std::make_unique<SaveReadingSink>(events);
  // Taken before the move, as the service host owns the sink from then on; the pointer is good
  // only while the host keeps it.
  SaveReadingSink* seen = sink.get();
  services::ServiceHost::Of(*engine).SetPrimarySink(std::move(sink));
  GameManager::ServicesReady = true;
  StartLevel(1);
  ASSERT_TRUE(WinWithBot(60 * 60));
  EXPECT_EQ(seen->savedLevel, 2);
  EXPECT_EQ(events, (std::vector<std::string>{"level_1_start", "level_1_complete"}));
  GameManager::ServicesReady = false;
}
