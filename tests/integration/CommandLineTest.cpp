/*
 * Checks the command line from both ends: most tests start the game through RunGame with a string
 * of arguments and judge the exit code and the printed text, while the finer parsing rules are
 * checked by calling ParseCommandLine directly and reading the fields it fills. Some tests also
 * follow an option to its effect, by reading the files a run leaves in its data folder. Those
 * folders lie under a TempDir, and runs that must not see each other's saves or events get a
 * subfolder each.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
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

TEST(CommandLine, HelpListsEveryCommand) {
  GameRun help = RunGame("--help");
  EXPECT_EQ(help.code, 0);
  // EXPECT lets the loop go on after a miss, so one run names every entry the help lacks.
  for (const char* what : {"usage: ringfall", "--data-dir", "ringfall tower", "ringfall difficulty", "ringfall monkey"})
    EXPECT_NE(help.out.find(what), std::string::npos) << what;
}

// A bad option gets one line that says what the option takes (its limits too),
// then where the options are listed; not the whole usage.
TEST(CommandLine, ABadOptionSaysWhatItTakesInOneLine) {
  struct Bad {
    const char* args;
    // A fragment matched anywhere in the output, so the words around it can change without
    // touching the table.
    const char* says;
  };
  // Many rows sit just past a limit: level 1000001 against 1000000, 1441 minutes against 1440.
  // Seed 0 is refused for tower and monkey, whose range starts at 1, while the game's own --seed
  // range starts at 0.
  const Bad bad[] = {
      {"--bogus", "unknown option '--bogus'"},
      {"--frames", "--frames needs a value"},
      {"--frames many", "a whole number of frames, 0 or more"},
      {"--seed -3", "from 0 to 4294967295"},
      {"--data-dir ''", "--data-dir needs a folder"},
      {"--window 40x960", "each from 64 to 8192 pixels"},
      {"--window 540", "each from 64 to 8192 pixels"},
      {"--safe-area 88,0,68", "each from 0 to 4096 pixels"},
      {"--safe-area 5000,0,0,0", "each from 0 to 4096 pixels"},
      {"--autoplay --levels 0", "1 or more"},
      {"--record", "--record needs a value"},
      {"--replay ''", "--replay needs a file name"},
      {"--replay r.replay --autoplay", "--replay plays what the file holds"},
      {"--replay r.replay --seed 3", "--replay plays what the file holds"},
      {"--record r.replay --screenshot s.png", "a --screenshot run is not one"},
      {"tower", "--level is required: the level from 1 to 1000000"},
      {"tower --level 0", "--level takes a level from 1 to 1000000, not '0'"},
      {"tower --level 1000001", "from 1 to 1000000"},
      {"tower --level 3 --seed 0", "from 1 to 4294967295"},
      {"tower --bogus", "unknown option '--bogus'"},
      {"monkey --minutes 0", "--minutes 0 plays no frame, so it checks nothing"},
      {"monkey --minutes 1441", "more than 0 and up to 1440 (a day), not '1441'"},
      {"monkey --seed 0", "from 1 to 4294967295, not '0'"},
      {"monkey --ads sometimes", "'fail-show' or 'mixed', not 'sometimes'"},
      {"monkey --minutes", "--minutes needs a value"},
      {"difficulty --out x --jobs 0", "from 1 to 4096, not '0'"},
      {"difficulty --out x --levels 9-3", "1 <= A <= B <= 100000"},
      {"difficulty --levels 1-2", "--out is required"},
  };
  for (const Bad& b : bad) {
    GameRun r = RunGame(b.args);
    EXPECT_EQ(r.code, 2) << b.args;
    EXPECT_NE(r.out.find(b.says), std::string::npos) << b.args << "\n" << r.out;
    EXPECT_EQ(r.out.find("usage:"), std::string::npos) << b.args << "\n" << r.out;
    // The text before --help differs by command, as in 'ringfall difficulty --help', so just the
    // shared tail is matched.
    EXPECT_NE(r.out.find("--help' for"), std::string::npos) << b.args << "\n" << r.out;
    // Two line ends mean the complaint and the pointer to the help; a further warning would make
    // three and fail.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << b.args << "\n" << r.out;
  }
}

// One of a thing is one, not "1 things"; the autoplay summary the determinism
// baselines compare keeps its words for every other count.
TEST(CommandLine, OneOfAThingIsCountedInTheSingular) {
  ringfall::testing::TempDir dir;
  const std::string data = " --data-dir " + dir.path().string();
  GameRun r = RunGame("--headless --frames 1 --seed 5" + data);
  // The word after the noun belongs to the match: "ran 1 frame" alone would also be found in "ran
  // 1 frames".
  EXPECT_NE(r.out.find("ran 1 frame headless"), std::string::npos) << r.out;
  // Each autoplay run has a fresh folder, since a save left by an earlier run could change the
  // level it starts from.
  r = RunGame("--headless --autoplay --levels 1 --seed 1 --data-dir " + (dir.path() / "one").string());
  ASSERT_EQ(r.code, 0) << r.out;
  // Relies on the bot winning level 1 at its first try with seed 1; a lost attempt would break
  // this count though the wording were right.
  EXPECT_NE(r.out.find("autoplay: 1 attempt, 1 won, 0 lost"), std::string::npos) << r.out;
  r = RunGame("--headless --autoplay --levels 2 --seed 1 --data-dir " + (dir.path() / "two").string());
  ASSERT_EQ(r.code, 0) << r.out;
  // The number of attempts is left open because a lost level adds one; two wins need at least two
  // attempts, so the plural is certain.
  EXPECT_NE(r.out.find(" attempts, 2 won"), std::string::npos) << r.out;
  // One level times one seed is one game; --new-design would double it.
  r = RunGame("difficulty --levels 1 --seeds 1 --jobs 1 --quiet --out " + (dir.path() / "report").string());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("difficulty: 1 game ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" on 1 process in "), std::string::npos) << r.out;
  // Length and seed belong with the expected text: these 15 seconds must hold exactly one start
  // and one back-then-a-tap check, or the singular no longer applies.
  r = RunGame("monkey --minutes 0.25 --seed 3");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("the game started once; 1 check of back-then-a-tap, the slowest back in play after "),
            std::string::npos)
      << r.out;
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
    // Holds the folder until the inner block ends, so the run after the block finds it free.
    ringfall::testing::OtherCopy first(dir.path());
    ASSERT_TRUE(first.Locked());
    GameRun r = RunGame(args);
    // Finding the folder taken is no failure: the run still ends with 0, but leaves no save.
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Another copy of the game is running on the data folder"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "save.dat"));
  }
  // The same arguments now do leave a save, which shows that the other copy, not too short a run,
  // kept it from being written above.
  GameRun alone = RunGame(args);
  EXPECT_EQ(alone.out.find("Another copy"), std::string::npos) << alone.out;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "save.dat"));
}

TEST(CommandLine, ServiceOptionsAreCheckedAndHandedToTheServices) {
  ringfall::testing::TempDir dir;
  // The file has to exist before the parse, since a path to a missing file or to a folder is
  // refused, as two rows below show.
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

  // Gives the remote config alone, so the other three service options show their defaults.
  auto plain = ringfall::app::ParseCommandLine({"--remote-config", "http://127.0.0.1:9/c.json"}, error);
  ASSERT_TRUE(plain) << error;
  EXPECT_TRUE(ringfall::app::ServiceOptionsFor(*plain).servicesAvailable);
  EXPECT_EQ(ringfall::app::ServiceOptionsFor(*plain).analyticsUrl, ringfall::build::kAnalyticsUrl);
  EXPECT_EQ(ringfall::app::ServiceOptionsFor(*plain).ads, ringfall::services::AdsBehaviour::Ok);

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
    // Emptied so that the message of an earlier row can't satisfy the check.
    error.clear();
    EXPECT_FALSE(ringfall::app::ParseCommandLine(args, error)) << args.back();
    // The first argument is the option's name, so the message must name the option whether its
    // value is missing or wrong.
    EXPECT_NE(error.find(args.front()), std::string::npos) << error;
  }
}

TEST(CommandLine, TheServiceOptionsReachTheStartUp) {
  ringfall::testing::TempDir dir;
  std::string remote = (dir.path() / "remote.json").string();
  { std::ofstream(remote) << R"({"new_level_design": true})"; }
  // Gives an empty string for a file that can't be opened, so a comparison with "" holds for a
  // missing file as well as an empty one.
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  auto ready = dir.path() / "ready";
  GameRun r = RunGame("--headless --frames 120 --seed 5 --remote-config " + remote + " --data-dir " + ready.string());
  ASSERT_EQ(r.code, 0) << r.out;
  std::string primary = read(ready / "analytics" / "primary.jsonl");
  EXPECT_NE(primary.find("\"level_1_start\""), std::string::npos) << primary;
  // The remote file's new_level_design has travelled from the option through the start-up into the
  // event.
  EXPECT_NE(primary.find("\"level_design\":\"new\""), std::string::npos) << primary;

  auto unavailable = dir.path() / "unavailable";
  r = RunGame("--headless --frames 120 --seed 5 --services unavailable --data-dir " + unavailable.string());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("UnavailableMissing"), std::string::npos) << r.out;
  EXPECT_EQ(read(unavailable / "analytics" / "primary.jsonl"), "") << "the primary sink is never set up";
  // Also proves that the run got as far as a level, so the empty primary file isn't due to too few
  // frames.
  EXPECT_NE(read(unavailable / "analytics" / "app-events.jsonl").find("\"level_1_start\""), std::string::npos)
      << "the level still starts";
}

TEST(CommandLine, TheNotificationsAddressIsOpenedOnceAndOnlyWhenItIsSafe) {
  // Counts the openings, because a plain find couldn't tell one from two.
  auto opened = [](const std::string& out) {
    size_t n = 0;
    for (size_t at = out.find("device: open "); at != std::string::npos; at = out.find("device: open ", at + 1)) ++n;
    return n;
  };
  ringfall::testing::TempDir dir;
  const std::string data = " --data-dir " + dir.path().string();
  GameRun r =
      RunGame("--headless --frames 30 --extra marketUrl=https://play.google.com/store/apps/details?id=a.b" + data);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(opened(r.out), 1u) << r.out;
  // The line end in the match shows that the address arrives whole, its own '=' included, with
  // nothing added.
  EXPECT_NE(r.out.find("device: open https://play.google.com/store/apps/details?id=a.b\n"), std::string::npos);

  // Three ways to open nothing: an empty address, another key, and a scheme that is refused. The
  // last must stay last, for the check after the loop.
  for (const char* extra :
       {"--extra marketUrl=", "--extra other=https://x.org", "--extra marketUrl=file:///etc/passwd"}) {
    r = RunGame(std::string("--headless --frames 30 ") + extra + data);
    ASSERT_EQ(r.code, 0) << extra << r.out;
    EXPECT_EQ(opened(r.out), 0u) << extra << r.out;
  }
  // Here r is still the loop's final run, the file: address, so the notice is required for that
  // case alone.
  EXPECT_NE(r.out.find("not opened"), std::string::npos) << r.out;

  std::string error;
  auto cl = ringfall::app::ParseCommandLine(
      {"--extra", "a=1", "--extra", "b==2", "--extra", "a=3", "--installed-apps", "x.y,,z"}, error);
  ASSERT_TRUE(cl) << error;
  // The split is at the first '=', so "b==2" gives b the value "=2"; a repeated key keeps its
  // later value, so a is 3.
  EXPECT_EQ(cl->extras, (std::map<std::string, std::string>{{"a", "3"}, {"b", "=2"}}));
  EXPECT_EQ(cl->installedApps, (std::vector<std::string>{"x.y", "z"}));
  // A missing '=' or an empty key is an error, whereas an empty value is accepted, as the
  // marketUrl= run above shows.
  for (const char* bad : {"novalue", "=x"}) EXPECT_FALSE(ringfall::app::ParseCommandLine({"--extra", bad}, error));
}
