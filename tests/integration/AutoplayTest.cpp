#include <gtest/gtest.h>

#include "app/Session.h"
#include "content/GameplayScene.h"
#include "foundation/Config.h"
#include "support/EngineFixture.h"

using namespace ringfall;
using ringfall::testing::EngineTest;

using AutoplayTest = EngineTest;

// The levels stay fair for a careful player: the bot, which sees only what a
// player sees, wins nearly every attempt of the first twenty levels.
TEST_F(AutoplayTest, TheBotWinsTheFirstTwentyLevels) {
  content::RegisterGameContent(*engine);
  ::testing::internal::CaptureStdout();
  int rc = app::RunHeadlessAutoplay(*engine, 20, /*quiet=*/true);
  std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc, 0) << out;
  auto* session = engine->FindObjectOfType<app::Session>();
  ASSERT_NE(session, nullptr);
  const auto& attempts = session->Attempts();
  ASSERT_GE(attempts.size(), 20u);
  EXPECT_GE(session->Wins() * 10, static_cast<int>(attempts.size()) * 9) << out;
  EXPECT_NE(out.find("autoplay: "), std::string::npos);
  // Played with the remote default, not the built-in value seen only before start-up.
  EXPECT_FLOAT_EQ(Config::Instance()->JumpHeightLow, 0.18f);
}
