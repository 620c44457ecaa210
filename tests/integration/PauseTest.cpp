// Screens pause and resume the game (the shop, the item popup): only a running
// attempt pauses, and only a paused one plays on again. After a win or a loss
// the screens' pause and resume leave the attempt where it is.
#include <gtest/gtest.h>

#include "integration/GameFixture.h"
#include "player/Statistics.h"

using namespace ringfall;
using ringfall::testing::GameTest;

using PauseTest = GameTest;

TEST_F(PauseTest, PauseOnlyFromPlayResumeOnlyFromPause) {
  StartLevel(1);
  game().Resume();
  EXPECT_TRUE(game().IsPlaying()) << "resuming a running attempt changes nothing";
  game().Pause();
  EXPECT_TRUE(game().IsPaused());
  const float angle = game().Angle();
  Frames(30);
  EXPECT_EQ(game().Angle(), angle) << "the tower stands still while paused";
  game().Resume();
  EXPECT_TRUE(game().IsPlaying());
  Frames(2);
  EXPECT_NE(game().Angle(), angle);
}

TEST_F(PauseTest, AfterAWinThePopupsPauseAndResumeLeaveTheLevelWon) {
  StartLevel(1);
  ASSERT_TRUE(WinWithBot(60 * 60));
  game().Pause();  // the badge's popup, tapped in the second after the win
  EXPECT_TRUE(game().IsWon());
  game().Resume();  // and closed
  EXPECT_TRUE(game().IsWon());
  // The next touch must not smash through the empty tower and win once more.
  for (int i = 0; i < 60; ++i) {
    Press();
    Frames(1);
    Release();
    Frames(1);
  }
  EXPECT_TRUE(game().IsWon());
  EXPECT_EQ(Profile::Instance()->Level(), 2);
  EXPECT_EQ(Statistics::Instance()->PlayCount(), 1);
}

TEST_F(PauseTest, AfterALossThePopupsPauseAndResumeReviveNothing) {
  StartLevel(3);
  MakeTopRings(1, FragmentType::Obstacle);
  Press();
  ASSERT_TRUE(RunUntil([&] { return game().IsLost(); }, 300));
  Release();
  game().Pause();
  game().Resume();
  Frames(10);
  EXPECT_TRUE(game().IsLost());
  EXPECT_FALSE(ball().Model()->gameObject()->activeSelf()) << "no play on with the burst ball";
}
