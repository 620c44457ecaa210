#include <gtest/gtest.h>

#include "app/Session.h"
#include "content/GameContent.h"
#include "foundation/Config.h"
#include "platform/log/Debug.h"
#include "services/ServiceOptions.h"
#include "support/EngineFixture.h"
#include "support/LoopbackServer.h"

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

// A fetch that never answers holds the start-up for its whole time-out, on the
// wall clock; the run's frames count from when play can start, so it still plays.
TEST_F(AutoplayTest, AHeadlessRunWaitsForASlowFetchAndThenPlays) {
  ringfall::testing::SilentListener silent;
  services::ServiceOptions o;
  o.remoteConfig = silent.Url("/config");
  o.analyticsUrl.clear();
  o.fetchTimeout = 0.5f;
  services::Configure(*engine, o);
  content::RegisterGameContent(*engine);
  platform::LogCapture log;
  ::testing::internal::CaptureStdout();
  int rc = app::RunHeadlessAutoplay(*engine, 1, /*quiet=*/true);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "timed out"), 1);
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "ran out"), 0);
}
