#include <gtest/gtest.h>

#include <string>

#include "integration/RunGame.h"
#include "support/EngineFixture.h"

using ringfall::testing::GameRun;
using ringfall::testing::RunGame;

TEST(CommandLine, HelpUnknownOptionsAndBadValues) {
  GameRun help = RunGame("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: ringfall"), std::string::npos);
  EXPECT_NE(help.out.find("--data-dir"), std::string::npos);
  const char* bad[] = {"--bogus", "--frames", "--frames many", "--seed -3", "--data-dir ''"};
  for (const char* a : bad) {
    GameRun r = RunGame(a);
    EXPECT_EQ(r.code, 2) << a;
    EXPECT_NE(r.out.find("usage: ringfall"), std::string::npos) << a;
  }
}

TEST(CommandLine, HeadlessRunOfNFramesExitsCleanly) {
  ringfall::testing::TempDir dir;
  GameRun r = RunGame("--headless --frames 30 --seed 5 --data-dir " + dir.path().string());
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("ran 30 frames"), std::string::npos) << r.out;
}
