// The worker processes: every game of the report shared out over one process per
// usable core, the results gathered in memory they all see.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/log/Debug.h"
#include "studio/Difficulty.h"

namespace ringfall::studio {

using namespace platform;

int UsableCores() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

std::vector<GameSetup> Setups(const DifficultyOptions& o) {
  std::vector<GameSetup> out;
  for (int design = 0; design < (o.bothDesigns ? 2 : 1); ++design)
    for (int level = o.firstLevel; level <= o.lastLevel; ++level)
      for (int s = 1; s <= o.seeds; ++s) {
        GameSetup g;
        g.level = level;
        g.seed = static_cast<uint32_t>(s);
        g.newDesign = design == 1;
        g.player = o.player;
        g.model = o.model;
        out.push_back(g);
      }
  return out;
}

std::filesystem::path WorkerFolder(const std::filesystem::path& base, int worker) {
  return base / ("worker-" + std::to_string(worker));
}

// The games shared by the worker processes: the next game to take, the number
// done, and one result slot per game, in memory every process sees.
struct SharedBoard {
  std::atomic<int> next{0};
  std::atomic<int> done{0};
};

}  // namespace

std::vector<GameResult> PlayGames(const DifficultyOptions& options,
                                  const std::function<void(int done, int total)>& onProgress) {
  const std::vector<GameSetup> setups = Setups(options);
  const int total = static_cast<int>(setups.size());
  std::vector<GameResult> results(setups.size());
  if (total == 0) return results;
  std::string tmpl = (std::filesystem::temp_directory_path() / "ringfall-difficulty-XXXXXX").string();
  std::filesystem::path scratch = mkdtemp(tmpl.data()) ? std::filesystem::path(tmpl) : std::filesystem::path{};
  if (scratch.empty()) scratch = std::filesystem::temp_directory_path() / "ringfall-difficulty";

  const int workers = std::clamp(options.jobs > 0 ? options.jobs : UsableCores(), 1, total);
  const size_t bytes = sizeof(SharedBoard) + sizeof(GameResult) * setups.size();
  void* mem =
      workers > 1 ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0) : MAP_FAILED;
  std::vector<pid_t> children;
  if (mem != MAP_FAILED) {
    auto* board = new (mem) SharedBoard;
    auto* slots = reinterpret_cast<GameResult*>(static_cast<char*>(mem) + sizeof(SharedBoard));
    for (size_t i = 0; i < setups.size(); ++i) new (&slots[i]) GameResult;
    std::fflush(nullptr);
    for (int w = 0; w < workers; ++w) {
      pid_t pid = fork();
      if (pid == 0) {
        // A worker: takes the next game until none is left. Its engine log goes
        // no further than errors, which would otherwise break the progress bar.
        Debug::SetConsoleLevel(LogLevel::Error);
        for (int i; (i = board->next.fetch_add(1)) < total;) {
          slots[i] = PlayGame(setups[static_cast<size_t>(i)], WorkerFolder(scratch, w));
          board->done.fetch_add(1);
        }
        std::fflush(nullptr);
        _exit(0);
      }
      if (pid < 0) break;
      children.push_back(pid);
    }
    if (!children.empty()) {
      size_t running = children.size();
      while (running > 0) {
        int status = 0;
        pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid > 0) {
          --running;
          continue;
        }
        if (pid < 0) break;
        if (onProgress) onProgress(board->done.load(), total);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      if (onProgress) onProgress(board->done.load(), total);
      std::copy(slots, slots + setups.size(), results.begin());
    }
    munmap(mem, bytes);
  }
  if (children.empty()) {
    // No processes to be had (or one is enough): every game in this one, in turn.
    for (int i = 0; i < total; ++i) {
      results[static_cast<size_t>(i)] = PlayGame(setups[static_cast<size_t>(i)], WorkerFolder(scratch, 0));
      if (onProgress) onProgress(i + 1, total);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  // A game whose process died is kept with its setup, marked unfinished.
  for (size_t i = 0; i < setups.size(); ++i)
    if (!results[i].finished) {
      results[i].level = setups[i].level;
      results[i].seed = setups[i].seed;
      results[i].newDesign = setups[i].newDesign;
    }
  return results;
}

}  // namespace ringfall::studio
