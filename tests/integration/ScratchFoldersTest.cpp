// The bot's scratch data folders: a run that is killed leaves its folder under
// the system's temp folder, and the next start of the game sweeps it, but never
// the folder of a run that is still going (it holds the folder's lock), nor one
// made a moment ago (a run starting up). And no benchmark plays on the player's
// own data folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "integration/RunGame.h"  // marks the file native only: it starts the game as a process
#include "platform/io/Files.h"
#include "support/EngineFixture.h"
#include "support/OtherCopy.h"

extern char** environ;

namespace ringfall::testing {
namespace {

namespace fs = std::filesystem;

// Starts `program` with `args` in the background, with `env` added to this
// process's environment; its process id, or -1.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> all = env;
  for (char** e = environ; *e; ++e) all.emplace_back(*e);
  std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
  for (auto& e : all) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

// The exit code of `program` run to its end.
int RunToEnd(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  const pid_t pid = Spawn(program, args, env);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<fs::path> ScratchFolders(const fs::path& tmp) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(tmp))
    if (e.path().filename().string().rfind("ringfall-demo-", 0) == 0) out.push_back(e.path());
  return out;
}

void MadeHoursAgo(const fs::path& p) { fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(2)); }

TEST(ScratchFolders, AKilledRunsFolderIsSweptAtTheNextStartButNotALiveOrANewOne) {
  TempDir tmp;
  const std::vector<std::string> env = {"TMPDIR=" + tmp.path().string()};
  // A bot run, killed well into its play.
  const pid_t bot = Spawn(RINGFALL_EXE, {"--headless", "--autoplay", "--levels", "100000"}, env);
  ASSERT_GT(bot, 0);
  fs::path killed;
  for (int i = 0; i < 2000 && killed.empty(); ++i) {
    for (const fs::path& p : ScratchFolders(tmp.path()))
      if (fs::exists(p / "save.dat")) killed = p;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(bot, SIGKILL);
  waitpid(bot, nullptr, 0);
  ASSERT_FALSE(killed.empty()) << "the bot's run made its folder";
  MadeHoursAgo(killed);

  // One a run killed before it took its lock; one a live run holds; one just made;
  // and a folder of another name.
  const fs::path unlocked = tmp.path() / "ringfall-demo-Unlckd", live = tmp.path() / "ringfall-demo-Livexx",
                 fresh = tmp.path() / "ringfall-demo-Freshx", other = tmp.path() / "ringfall-other-Keepxx";
  for (const fs::path& p : {unlocked, live, fresh, other}) fs::create_directories(p / "analytics");
  OtherCopy liveRun(live);
  ASSERT_TRUE(liveRun.Locked());
  for (const fs::path& p : {unlocked, live, other}) MadeHoursAgo(p);

  TempDir data;
  ASSERT_EQ(RunToEnd(RINGFALL_EXE, {"--headless", "--frames", "1", "--data-dir", data.path().string()}, env), 0);
  EXPECT_FALSE(fs::exists(killed)) << "swept at the next start";
  EXPECT_FALSE(fs::exists(unlocked));
  EXPECT_TRUE(fs::exists(live / "analytics")) << "a live run's folder stays";
  EXPECT_TRUE(fs::exists(fresh / "analytics")) << "a run starting up may not hold its lock yet";
  EXPECT_TRUE(fs::exists(other / "analytics"));

  // A bot run that ends removes its own.
  ASSERT_EQ(RunToEnd(RINGFALL_EXE, {"--headless", "--autoplay", "--levels", "1"}, env), 0);
  EXPECT_EQ(ScratchFolders(tmp.path()).size(), 2u) << "the live and the new one";
}

#ifdef RINGFALL_BENCH_ENGINE
TEST(ScratchFolders, TheEngineBenchmarkPlaysOnAFolderOfItsOwn) {
  TempDir home;
  const fs::path player = home.path() / "xdg" / "ringfall", report = home.path() / "report.json";
  ASSERT_EQ(RunToEnd(RINGFALL_BENCH_ENGINE,
                     {"--benchmark_filter=BM_TickWithInactiveObjects/300/", "--benchmark_min_time=0.001",
                      "--benchmark_repetitions=1", "--benchmark_out=" + report.string()},
                     {"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "xdg").string()}),
            0);
  EXPECT_NE(platform::Files::ReadText(report).value_or("").find("BM_TickWithInactiveObjects/300"), std::string::npos)
      << "the benchmark ran";
  EXPECT_FALSE(fs::exists(player)) << "the player's data folder is never made, nor locked";
}
#endif

}  // namespace
}  // namespace ringfall::testing
