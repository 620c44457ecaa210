/*
 * Tests the command line on two levels: whole runs of the game, judged by exit code and printed
 * output, and direct calls of the parser, judged by the options it returns or the error it fills
 * in. Runs that play get a temporary data folder, where the save and the analytics logs can be
 * inspected afterwards. A test that reuses one folder for several runs lets the later ones meet
 * what the earlier ones left.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "app/CommandLine.h"
#include "integration/RunGame.h"
#include "support/EngineFixture.h"
#include "support/OtherCopy.h"

using ringfall::testing::GameRun;
using ringfall::testing::RunGame;

TEST(CommandLine, HelpUnknownOptionsAndBadValues) {
  GameRun help = RunGame("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: ringfall"), std::string::npos);
  EXPECT_NE(help.out.find("--data-dir"), std::string::npos);
  // Covers an unknown option, values that are missing, empty or not numbers, a negative seed, and
  // options that exclude each other, such as a replay with a seed of its own. Exit code 2 marks a
  // usage error.
  const char* bad[] = {"--bogus",
                       "--frames",
                       "--frames many",
                       "--seed -3",
                       "--data-dir ''",
                       "--record",
                       "--replay ''",
                       "--replay r.replay --autoplay",
                       "--replay r.replay --seed 3",
                       "--record r.replay --screenshot s.png"};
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

TEST(CommandLine, ASecondCopyOnTheDataFolderSaysSoAndWritesNothing) {
  ringfall::testing::TempDir dir;
  const std::string args = "--headless --frames 30 --seed 5 --data-dir " + dir.path().string();
  {
    // Holds the folder for this block only; the run after the block needs it free again.
    ringfall::testing::OtherCopy first(dir.path());
    ASSERT_TRUE(first.Locked());
    GameRun r = RunGame(args);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Another copy of the game is running on the data folder"), std::string::npos) << r.out;
    // The missing save means something only because the same arguments do write one in the run
    // below.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "save.dat"));
  }
  GameRun alone = RunGame(args);
  EXPECT_EQ(alone.out.find("Another copy"), std::string::npos) << alone.out;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "save.dat"));
}

TEST(CommandLine, ServiceOptionsAreCheckedAndHandedToTheServices) {
  ringfall::testing::TempDir dir;
  // The file has to exist before parsing, since a path that leads nowhere is refused, as
  // missing.json shows below. The unnamed stream that writes it closes at the end of its
  // statement, so the text is complete by then.
  std::string file = (dir.path() / "remote.json").string();
  { std::ofstream(file) << "{}"; }
  std::string error;
  auto cl = ringfall::app::ParseCommandLine({"--services", "unavailable", "--remote-config", file, "--analytics-url",
                                             "https://collect.example.org/events", "--ads", "fail-show"},
                                            error);
  ASSERT_TRUE(cl) << error;
  ringfall::services::ServiceOptions o = ringfall::app::ServiceOptionsFor(*cl);
  EXPECT_FALSE(o.servicesAvailable);
  EXPECT_EQ(o.remoteConfig, file);
  EXPECT_EQ(o.analyticsUrl, "https://collect.example.org/events");
  EXPECT_EQ(o.ads, ringfall::services::AdsBehaviour::FailShow);

  // Options left out fall back to their defaults: services available, the analytics address of the
  // build, and ads that succeed.
  auto plain = ringfall::app::ParseCommandLine({"--remote-config", "http://127.0.0.1:9/c.json"}, error);
  ASSERT_TRUE(plain) << error;
  EXPECT_TRUE(ringfall::app::ServiceOptionsFor(*plain).servicesAvailable);
  EXPECT_EQ(ringfall::app::ServiceOptionsFor(*plain).analyticsUrl, ringfall::build::kAnalyticsUrl);
  EXPECT_EQ(ringfall::app::ServiceOptionsFor(*plain).ads, ringfall::services::AdsBehaviour::Ok);

  // The option at fault must stand first in each entry, because the loop looks for args.front() in
  // the error. A remote config may be neither a folder nor an ftp address, and the analytics
  // address is refused with a file scheme or with none.
  const std::vector<std::vector<std::string>> bad = {
      {"--services"},
      {"--services", "maybe"},
      {"--remote-config", (dir.path() / "missing.json").string()},
      {"--remote-config", "ftp://example.org/c.json"},
      {"--remote-config", dir.path().string()},
      {"--analytics-url", "file:///tmp/x"},
      {"--analytics-url", "collect.example.org"},
      {"--ads"},
      {"--ads", "sometimes"},
  };
  for (const auto& args : bad) {
    // Emptied for each case, so that a message left by the one before cannot satisfy the search.
    error.clear();
    EXPECT_FALSE(ringfall::app::ParseCommandLine(args, error)) << args.back();
    EXPECT_NE(error.find(args.front()), std::string::npos) << error;
  }
}

TEST(CommandLine, TheServiceOptionsReachTheStartUp) {
  ringfall::testing::TempDir dir;
  std::string remote = (dir.path() / "remote.json").string();
  { std::ofstream(remote) << R"({"new_level_design": true})"; }
  // A file that cannot be opened reads as an empty string. The check on the primary sink below
  // relies on it: no file and an empty file count alike.
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  // Each run gets a folder of its own, so that events logged by the first cannot be taken for
  // those of the second.
  auto ready = dir.path() / "ready";
  GameRun r = RunGame("--headless --frames 120 --seed 5 --remote-config " + remote + " --data-dir " + ready.string());
  ASSERT_EQ(r.code, 0) << r.out;
  std::string primary = read(ready / "analytics" / "primary.jsonl");
  EXPECT_NE(primary.find("\"level_1_start\""), std::string::npos) << primary;
  // The true in the remote file comes back as the design named in the event, which shows that the
  // value was applied and the option not merely accepted.
  EXPECT_NE(primary.find("\"level_design\":\"new\""), std::string::npos) << primary;

  auto unavailable = dir.path() / "unavailable";
  r = RunGame("--headless --frames 120 --seed 5 --services unavailable --data-dir " + unavailable.string());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("UnavailableMissing"), std::string::npos) << r.out;
  EXPECT_EQ(read(unavailable / "analytics" / "primary.jsonl"), "") << "the primary sink is never set up";
  EXPECT_NE(read(unavailable / "analytics" / "app-events.jsonl").find("\"level_1_start\""), std::string::npos)
      << "the level still starts";
}

TEST(CommandLine, TheNotificationsAddressIsOpenedOnceAndOnlyWhenItIsSafe) {
  auto opened = [](const std::string& out) {
    size_t n = 0;
    // The search resumes one character past the last match, so each line is counted once; without
    // a match the count stays 0.
    for (size_t at = out.find("device: open "); at != std::string::npos; at = out.find("device: open ", at + 1)) ++n;
    return n;
  };
  ringfall::testing::TempDir dir;
  const std::string data = " --data-dir " + dir.path().string();
  GameRun r =
      RunGame("--headless --frames 30 --extra marketUrl=https://play.google.com/store/apps/details?id=a.b" + data);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(opened(r.out), 1u) << r.out;
  // The newline in the search text makes the match end with the address, so nothing may be
  // appended to it.
  EXPECT_NE(r.out.find("device: open https://play.google.com/store/apps/details?id=a.b\n"), std::string::npos);

  // The order matters: r keeps the result of the last pass, so the check for the refusal after the
  // loop reads the output of the file address.
  for (const char* extra :
       {"--extra marketUrl=", "--extra other=https://x.org", "--extra marketUrl=file:///etc/passwd"}) {
    r = RunGame(std::string("--headless --frames 30 ") + extra + data);
    ASSERT_EQ(r.code, 0) << extra << r.out;
    EXPECT_EQ(opened(r.out), 0u) << extra << r.out;
  }
  EXPECT_NE(r.out.find("not opened"), std::string::npos) << r.out;

  std::string error;
  auto cl = ringfall::app::ParseCommandLine(
      {"--extra", "a=1", "--extra", "b==2", "--extra", "a=3", "--installed-apps", "x.y,,z"}, error);
  ASSERT_TRUE(cl) << error;
  // A repeated key keeps its last value, so a ends as 3. The split is at the first equals sign,
  // which leaves b with the value =2.
  EXPECT_EQ(cl->extras, (std::map<std::string, std::string>{{"a", "3"}, {"b", "=2"}}));
  // The empty entry between the two commas is dropped.
  EXPECT_EQ(cl->installedApps, (std::vector<std::string>{"x.y", "z"}));
  // An extra needs an equals sign with a key before it. An empty value is allowed, as the run with
  // marketUrl= above shows.
  for (const char* bad : {"novalue", "=x"}) EXPECT_FALSE(ringfall::app::ParseCommandLine({"--extra", bad}, error));
}
