#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "app/CommandLine.h"
#include "support/EngineFixture.h"

namespace {
struct GameRun {
  int code;
  std::string out;
};

// Runs the game with `args`, standard error folded into the output.
GameRun RunGame(const std::string& args) {
  std::string cmd = std::string(RINGFALL_EXE) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  GameRun r{-1, {}};
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}
}  // namespace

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

TEST(CommandLine, ServiceOptionsAreCheckedAndHandedToTheServices) {
  ringfall::testing::TempDir dir;
  std::string file = (dir.path() / "remote.json").string();
  { std::ofstream(file) << "{}"; }
  std::string error;
  auto cl = ringfall::app::ParseCommandLine(
      {"--services", "unavailable", "--remote-config", file, "--analytics-url", "https://collect.example.org/events"},
      error);
  ASSERT_TRUE(cl) << error;
  ringfall::services::ServiceOptions o = ringfall::app::ServiceOptionsFor(*cl);
  EXPECT_FALSE(o.servicesAvailable);
  EXPECT_EQ(o.remoteConfig, file);
  EXPECT_EQ(o.analyticsUrl, "https://collect.example.org/events");

  auto plain = ringfall::app::ParseCommandLine({"--remote-config", "http://127.0.0.1:9/c.json"}, error);
  ASSERT_TRUE(plain) << error;
  EXPECT_TRUE(ringfall::app::ServiceOptionsFor(*plain).servicesAvailable);
  EXPECT_EQ(ringfall::app::ServiceOptionsFor(*plain).analyticsUrl, ringfall::build::kAnalyticsUrl);

  const std::vector<std::vector<std::string>> bad = {
      {"--services"},
      {"--services", "maybe"},
      {"--remote-config", (dir.path() / "missing.json").string()},
      {"--remote-config", "ftp://example.org/c.json"},
      {"--remote-config", dir.path().string()},
      {"--analytics-url", "file:///tmp/x"},
      {"--analytics-url", "collect.example.org"},
  };
  for (const auto& args : bad) {
    error.clear();
    EXPECT_FALSE(ringfall::app::ParseCommandLine(args, error)) << args.back();
    EXPECT_NE(error.find(args.front()), std::string::npos) << error;
  }
}
