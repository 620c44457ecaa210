/*
 * Measures how hard the levels are by playing them without a window, and writes the outcome as a
 * table and a chart. RunDifficulty reads the arguments, PlayGames spreads the games over forked
 * worker processes, and PlayGame runs one game on an engine of its own with the bot or the player
 * model at the touch. Workers and parent share a block of memory: a counter hands out game numbers
 * and each result goes into the slot of its number, so the order of the results does not depend on
 * who finishes first. Unfinished results stay out of the table and the chart.
 */
#include "app/Difficulty.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

#include "app/Bot.h"
#include "content/GameplayScene.h"
#include "content/TowerView.h"
#include "core/Ball.h"
#include "core/Config.h"
#include "core/Fragment.h"
#include "core/Gameplay.h"
#include "core/Layer.h"
#include "platform/backend/cairo/LineChart.h"
#include "platform/core/Engine.h"
#include "platform/log/Debug.h"
#include "player/Profile.h"
#include "player/Statistics.h"

namespace ringfall::app {

using namespace platform;

namespace {

// 10800 frames at the 60 a second that PlayGame reckons with. An attempt still undecided at the
// limit is marked finished with `won` false, so it lowers the win rate instead of dropping out of
// it.
constexpr int kMaxFrames = 60 * 180;  // an attempt longer than three minutes counts as lost
constexpr int kStartFrames = 600;     // the level must be playing by then

// Opens the level on a fresh engine the way the game does: the profile is set
// to the level and the gameplay scene is loaded; false when it never starts. A
// player who has come this far has been asked for a rating already.
bool StartLevel(Engine& engine, int level) {
  if (Profile* p = Profile::Instance(); p && p->Level() != level) p->SetLevel(level);
  if (Statistics* s = Statistics::Instance()) s->SetRatingRequestShown(true);
  engine.LoadSceneAsync("Gameplay", LoadSceneMode::Single);
  for (int i = 0; i < kStartFrames; ++i) {
    engine.Tick();
    // The Gameplay of the new scene turns up during one of the ticks, so it is looked up afresh
    // each time round.
    if (Gameplay* g = Gameplay::Instance(); g && g->IsPlaying()) return true;
  }
  return false;
}

}  // namespace

// Counts the cores this process may run on, not those of the machine: started under a CPU mask of
// 4 on a 16-core computer it answers 4. Where the mask cannot be read it falls back on the
// hardware count, which may be 0 for unknown and is raised to 1.
int UsableCores() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// Empties `dataDir` first, so the folder must hold nothing worth keeping and must not be shared by
// two games running at once. Each round has a fixed order: the player reads the game and sets the
// touch, the engine ticks, then the counters are brought up to date. If the level never starts,
// the result comes back with `finished` unset.
GameResult PlayGame(const GameSetup& setup, const std::filesystem::path& dataDir) {
  GameResult r;
  r.level = setup.level;
  r.seed = setup.seed;
  r.newDesign = setup.newDesign;
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  std::filesystem::create_directories(dataDir, ec);

  EngineOptions eo;
  eo.seed = setup.seed;
  eo.dataDir = dataDir;
  eo.headless = true;
  Engine engine(eo);
  content::RegisterGameContent(engine);
  // Has to come before StartLevel: when that returns, the level is already being played and its
  // tower stands.
  Config::Instance()->NewLevelDesign = setup.newDesign;
  if (!StartLevel(engine, setup.level)) return r;

  Gameplay* g = Gameplay::Instance();
  const Level* level = g->GetLevel();
  r.rings = level ? static_cast<int>(level->Layers.size()) : 0;
  r.obstacleShare = level ? ObstacleShare(*level) : 0.f;
  const int startScore = g->Score();
  Bot bot;
  // Gives each setup its own random sequence for the model: the seed fills the upper 32 bits, the
  // level the lower ones, and bit 31 marks the new design. Seed 3, level 5, new design gives
  // 0x380000005. The parts stay apart as long as levels are below 2^31.
  PlayerModel model(setup.model, (static_cast<uint64_t>(setup.seed) << 32) ^ static_cast<uint64_t>(setup.level) ^
                                     (setup.newDesign ? 0x8000'0000ull : 0));
  bool wasSmashing = false, wasOnFire = false;
  int frames = 0;
  while (frames < kMaxFrames && !engine.QuitRequested()) {
    g = Gameplay::Instance();
    if (!g || g->IsWon() || g->IsLost()) break;
    if (setup.player == PlayerKind::Bot)
      bot.Drive(*g, engine.input());
    else
      model.Drive(*g, engine.input());
    engine.Tick();
    ++frames;
    // The pointer from before the tick may be stale, so it is fetched again. With no Gameplay left
    // the loop ends and the game counts as not won.
    g = Gameplay::Instance();
    if (!g) break;
    if (const Ball* ball = g->GetBall()) {
      // The counters below count beginnings, not frames: a smash lasting 30 frames adds 1, on its
      // first frame, because wasSmashing is true for the other 29. Fire is counted the same way.
      bool smashing = ball->State() == BallState::Smashing;
      bool onFire = ball->SuperTime() > 0.f;
      r.smashes += smashing && !wasSmashing ? 1 : 0;
      r.firePowerUps += onFire && !wasOnFire ? 1 : 0;
      wasSmashing = smashing;
      wasOnFire = onFire;
    }
    // Takes one point for one ring and leaves out the score the level opened with. It is stored on
    // every frame, so the last figure survives if the scene goes away.
    r.ringsBroken = g->Score() - startScore;
  }
  r.won = g && g->IsWon();
  r.seconds = static_cast<float>(frames) / 60.f;
  r.finished = true;
  return r;
}

namespace {

// The position in this list is the game's number throughout PlayGames. Design changes slowest and
// seed fastest: with levels 1 to 60, 20 seeds and both designs there are 2400 games, level 2 with
// seed 1 is number 20, and the new design begins at number 1200.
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
  // Ends up above the number of games, because each worker draws one number too many before it
  // stops.
  std::atomic<int> next{0};
  std::atomic<int> done{0};
};

}  // namespace

// Returns one result per setup in the order of Setups, even when workers die. `onProgress` may be
// empty and is called in the parent process, not in the workers.
std::vector<GameResult> PlayGames(const DifficultyOptions& options,
                                  const std::function<void(int done, int total)>& onProgress) {
  const std::vector<GameSetup> setups = Setups(options);
  const int total = static_cast<int>(setups.size());
  std::vector<GameResult> results(setups.size());
  if (total == 0) return results;
  std::string tmpl = (std::filesystem::temp_directory_path() / "ringfall-difficulty-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's in `tmpl`, which is why it gets a writable
  // buffer and why `tmpl` is read after the call.
  std::filesystem::path scratch = mkdtemp(tmpl.data()) ? std::filesystem::path(tmpl) : std::filesystem::path{};
  if (scratch.empty()) scratch = std::filesystem::temp_directory_path() / "ringfall-difficulty";

  // No more workers than games: 8 jobs for 3 games make 3 workers. The return on an empty list
  // above keeps the upper bound at 1 or more, as clamp requires.
  const int workers = std::clamp(options.jobs > 0 ? options.jobs : UsableCores(), 1, total);
  const size_t bytes = sizeof(SharedBoard) + sizeof(GameResult) * setups.size();
  // Memory mapped as shared stays common to parent and children after fork, while ordinary
  // variables become separate copies. A single worker needs none of this, and MAP_FAILED then
  // leads to the loop that plays in this process.
  void* mem =
      workers > 1 ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0) : MAP_FAILED;
  std::vector<pid_t> children;
  if (mem != MAP_FAILED) {
    auto* board = new (mem) SharedBoard;
    // GameResult must hold plain values only: a string or vector in it would point into the memory
    // of the worker that wrote it, which the parent cannot read.
    auto* slots = reinterpret_cast<GameResult*>(static_cast<char*>(mem) + sizeof(SharedBoard));
    for (size_t i = 0; i < setups.size(); ++i) new (&slots[i]) GameResult;
    // Output still buffered at the fork would be copied into each child and printed again by it.
    std::fflush(nullptr);
    for (int w = 0; w < workers; ++w) {
      pid_t pid = fork();
      if (pid == 0) {
        // A worker: takes the next game until none is left. Its engine log goes
        // no further than errors, which would otherwise break the progress bar.
        Debug::SetConsoleLevel(LogLevel::Error);
        // fetch_add returns the old value in one indivisible step, so no two workers get the same
        // game, and a quick worker simply takes more of them.
        for (int i; (i = board->next.fetch_add(1)) < total;) {
          slots[i] = PlayGame(setups[static_cast<size_t>(i)], WorkerFolder(scratch, w));
          board->done.fetch_add(1);
        }
        // _exit skips the parent's exit handlers and static destructors, which must not run in a
        // child, but it does not flush stdio either, hence the flush first.
        std::fflush(nullptr);
        _exit(0);
      }
      // When a fork fails, the workers already started share out all the games; with none started,
      // the loop further down plays them.
      if (pid < 0) break;
      children.push_back(pid);
    }
    if (!children.empty()) {
      size_t running = children.size();
      while (running > 0) {
        int status = 0;
        // With WNOHANG the answer is 0 while children are still running, which leads to a progress
        // report and a pause of 100 ms. A process id means one has ended, and the next is asked
        // for at once. The -1 collects any child, so the caller should have no others of its own.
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
      // Copied while the mapping still exists; after munmap the slots are gone.
      std::copy(slots, slots + setups.size(), results.begin());
    }
    munmap(mem, bytes);
  }
  if (children.empty()) {
    // No processes to be had (or one is enough): every game in this one, in turn.
    for (int i = 0; i < total; ++i) {
      // The one folder serves for every game, since PlayGame empties it each time.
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

// The header and the format string list the same ten columns and have to be changed together.
// Unfinished games get no row, so there can be fewer rows than games planned.
std::string DifficultyCsv(const std::vector<GameResult>& results) {
  std::ostringstream out;
  out << "level,seed,design,won,rings,rings_broken,obstacle_share,seconds,smashes,fire_powerups\n";
  char line[160];
  for (const GameResult& r : results) {
    if (!r.finished) continue;
    std::snprintf(line, sizeof line, "%d,%u,%s,%d,%d,%d,%.4f,%.2f,%d,%d\n", r.level, r.seed,
                  r.newDesign ? "new" : "old", r.won ? 1 : 0, r.rings, r.ringsBroken,
                  static_cast<double>(r.obstacleShare), static_cast<double>(r.seconds), r.smashes, r.firePowerUps);
    out << line;
  }
  return out.str();
}

std::string DescribePlayer(const DifficultyOptions& o) {
  char text[160];
  if (o.player == PlayerKind::Bot)
    std::snprintf(text, sizeof text, "the bot, %d seeds a level", o.seeds);
  else
    std::snprintf(text, sizeof text, "the player model (reaction %.2f s, timing error %.2f s), %d seeds a level",
                  static_cast<double>(o.model.reaction), static_cast<double>(o.model.jitter), o.seeds);
  return text;
}

LineChart DifficultyChart(const std::vector<GameResult>& results, const std::string& title) {
  struct Sums {
    int games = 0, wins = 0;
    double rings = 0, winSeconds = 0;
  };
  // Index 0 holds the old design and 1 the new. The map keeps levels in rising order, so the
  // points of each line run from left to right.
  std::map<int, Sums> byLevel[2];
  for (const GameResult& r : results) {
    if (!r.finished) continue;
    Sums& s = byLevel[r.newDesign ? 1 : 0][r.level];
    ++s.games;
    s.rings += r.rings;
    if (r.won) {
      ++s.wins;
      s.winSeconds += r.seconds;
    }
  }
  LineChart chart;
  chart.title = title;
  chart.xLabel = "level";
  chart.width = 1400;
  chart.height = 1200;
  ChartPanel winRate, rings, seconds;
  winRate.yLabel = "games won (%)";
  winRate.yMin = 0;
  winRate.yMax = 100;
  rings.yLabel = "rings in the tower";
  rings.yMin = 0;
  seconds.yLabel = "seconds to win";
  seconds.yMin = 0;
  const Color colors[2] = {{0.12f, 0.42f, 0.80f, 1.f}, {0.86f, 0.33f, 0.10f, 1.f}};
  const char* names[2] = {"old level design", "new level design"};
  for (int d = 0; d < 2; ++d) {
    // A design that was not played gets no series.
    if (byLevel[d].empty()) continue;
    ChartSeries w{names[d], colors[d], false, {}}, n{names[d], colors[d], false, {}}, t{names[d], colors[d], false, {}};
    for (auto& [level, s] : byLevel[d]) {
      // An entry exists only once a game has been counted in it, so `games` is at least 1. With 15
      // wins in 20 games the rate is 75. Rings are averaged over all 20, seconds over the 15 won;
      // without a win the time is NaN, since 0 would read as an instant win.
      w.points.push_back({level, 100.0 * s.wins / s.games});
      n.points.push_back({level, s.rings / s.games});
      t.points.push_back({level, s.wins ? s.winSeconds / s.wins : std::nan("")});
    }
    winRate.series.push_back(std::move(w));
    rings.series.push_back(std::move(n));
    seconds.series.push_back(std::move(t));
  }
  chart.panels = {winRate, rings, seconds};
  return chart;
}

namespace {

const char* kUsage =
    "usage: ringfall difficulty --out DIR [--levels A-B] [--seeds N] [--player model|bot]\n"
    "                           [--reaction S] [--jitter S] [--new-design] [--jobs N] [--quiet]\n"
    "  Plays every level from A to B (default 1-60) with seeds 1 to N (default 20),\n"
    "  each from a fresh profile at that level, headless, one game per process on\n"
    "  every core, and writes DIR/difficulty.csv and DIR/difficulty.png.\n"
    "  --player      who plays: the player model (default) or the perfect bot\n"
    "  --reaction S  the model's reaction time in seconds (default 0.18)\n"
    "  --jitter S    the model's timing error, standard deviation in seconds (default 0.05)\n"
    "  --new-design  play both level designs and draw both\n"
    "  --jobs N      processes to use (default: one per usable core)\n"
    "  --quiet       no progress bar\n";

// Copies the view because strtol needs a terminating zero. A number too large for long comes back
// as the largest long and falls to the range check, given a smaller `hi`; text without digits
// leaves `end` at its start and is refused.
std::optional<long> ParseLong(std::string_view s, long lo, long hi) {
  if (s.empty()) return std::nullopt;
  std::string text(s);
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<float> ParseSeconds(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::string text(s);
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  // Written as !(v >= 0) so that "nan", which strtof accepts, is refused: comparisons with NaN are
  // false. "inf" fails the upper bound.
  if (*end != '\0' || !(v >= 0.f) || v > 2.f) return std::nullopt;
  return v;
}

class ProgressBar {
 public:
  explicit ProgressBar(bool on) : on_(on), tty_(isatty(2) != 0), start_(std::chrono::steady_clock::now()) {}
  ~ProgressBar() {
    if (on_ && tty_ && shown_) std::fprintf(stderr, "\n");
  }
  // On a terminal the bar is redrawn in place when the count changes, so the seconds shown stand
  // still between finished games. Elsewhere a line is printed when another tenth is reached: with
  // 200 games the first comes at 20.
  void Show(int done, int total) {
    if (!on_ || (done == lastDone_ && shown_)) return;
    lastDone_ = done;
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (tty_) {
      constexpr int kWidth = 40;
      int fill = total ? done * kWidth / total : kWidth;
      std::string bar(static_cast<size_t>(fill), '#');
      bar.resize(kWidth, '.');
      // The time left assumes the pace so far: 50 of 200 games in 30 s is 0.6 s each, so 90 s for
      // the other 150.
      char left[48] = "";
      if (done > 0 && done < total)
        std::snprintf(left, sizeof left, ", about %.0f s to go", secs / done * (total - done));
      std::fprintf(stderr, "\r[%s] %d/%d games, %.0f s%s   ", bar.c_str(), done, total, secs, left);
      shown_ = true;
    } else if (done * 10 / std::max(total, 1) > lastTenth_) {
      lastTenth_ = done * 10 / std::max(total, 1);
      std::fprintf(stderr, "difficulty: %d/%d games, %.0f s\n", done, total, secs);
    }
    std::fflush(stderr);
  }

 private:
  bool on_, tty_;
  bool shown_ = false;
  int lastTenth_ = 0, lastDone_ = -1;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

// Returns 0 on success, 2 for bad arguments, and 1 when the folder, the table or the chart cannot
// be made or games are left unfinished. Reading starts at argument 2, after the program name and
// the command word.
int RunDifficulty(int argc, char** argv) {
  DifficultyOptions o;
  auto bad = [](const std::string& what) {
    std::cerr << "ringfall difficulty: " << what << "\n" << kUsage;
    return 2;
  };
  for (int i = 2; i < argc; ++i) {
    std::string_view a = argv[i];
    // Empty when the option is the last word. The tests of i + 1 < argc below then fail, and the
    // option ends as a bad argument.
    std::string_view v = i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--new-design") {
      o.bothDesigns = true;
    } else if (a == "--quiet") {
      o.progress = false;
    } else if (a == "--levels" && i + 1 < argc) {
      size_t dash = v.find('-');
      // Without a dash the whole text is the first level and also the last, so "7" plays level 7
      // alone. "5-3" is refused, as is "-5", whose first part is empty.
      auto lo = ParseLong(v.substr(0, dash), 1, 100000);
      auto hi = dash == std::string_view::npos ? lo : ParseLong(v.substr(dash + 1), 1, 100000);
      if (!lo || !hi || *hi < *lo) return bad("bad --levels '" + std::string(v) + "' (want A-B, 1 <= A <= B)");
      o.firstLevel = static_cast<int>(*lo);
      o.lastLevel = static_cast<int>(*hi);
      ++i;
    } else if (a == "--seeds" && i + 1 < argc) {
      auto n = ParseLong(v, 1, 100000);
      if (!n) return bad("bad --seeds '" + std::string(v) + "'");
      o.seeds = static_cast<int>(*n);
      ++i;
    } else if (a == "--jobs" && i + 1 < argc) {
      auto n = ParseLong(v, 1, 4096);
      if (!n) return bad("bad --jobs '" + std::string(v) + "'");
      o.jobs = static_cast<int>(*n);
      ++i;
    } else if ((a == "--reaction" || a == "--jitter") && i + 1 < argc) {
      auto s = ParseSeconds(v);
      if (!s) return bad("bad " + std::string(a) + " '" + std::string(v) + "' (seconds, 0 to 2)");
      (a == "--reaction" ? o.model.reaction : o.model.jitter) = *s;
      ++i;
    } else if (a == "--player" && i + 1 < argc && (v == "model" || v == "bot")) {
      o.player = v == "bot" ? PlayerKind::Bot : PlayerKind::Model;
      ++i;
    } else if (a == "--out" && i + 1 < argc && !v.empty()) {
      o.out = std::string(v);
      ++i;
    } else {
      return bad("bad argument '" + std::string(a) + "'");
    }
  }
  if (o.out.empty()) return bad("--out is required");
  std::error_code ec;
  std::filesystem::create_directories(o.out, ec);
  // Asks for the folder itself rather than for `ec`, so one that was there before is as good as a
  // new one.
  if (!std::filesystem::is_directory(o.out)) {
    std::cerr << "ringfall difficulty: cannot make the folder " << o.out.string() << "\n";
    return 1;
  }

  const auto start = std::chrono::steady_clock::now();
  std::vector<GameResult> results;
  {
    // The block ends the bar's life here, so its closing newline is written before any later
    // message.
    ProgressBar bar(o.progress);
    results = PlayGames(o, [&](int done, int total) { bar.Show(done, total); });
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  int played = 0, won = 0;
  for (auto& r : results) {
    played += r.finished ? 1 : 0;
    won += r.finished && r.won ? 1 : 0;
  }
  const std::filesystem::path csv = o.out / "difficulty.csv", png = o.out / "difficulty.png";
  {
    std::ofstream f(csv, std::ios::binary | std::ios::trunc);
    f << DifficultyCsv(results);
    if (!f) {
      std::cerr << "ringfall difficulty: cannot write " << csv.string() << "\n";
      return 1;
    }
  }
  std::string error;
  if (!WriteLineChartPng(DifficultyChart(results, "Difficulty by level: " + DescribePlayer(o)), png, &error)) {
    std::cerr << "ringfall difficulty: no chart: " << error << "\n";
    return 1;
  }
  // Works out the number the way PlayGames does, with no more processes than games.
  const int jobs = std::min(o.jobs > 0 ? o.jobs : UsableCores(), static_cast<int>(results.size()));
  std::printf("difficulty: %d games (%d won, %.1f%%) on %d processes in %.1f s; wrote %s and %s\n", played, won,
              played ? 100.0 * won / played : 0.0, jobs, secs, csv.string().c_str(), png.string().c_str());
  // The table and chart are already written by now and hold the finished games; the exit code
  // still tells a script that some are lacking.
  if (played < static_cast<int>(results.size())) {
    std::fprintf(stderr, "ringfall difficulty: %d games did not finish (their process died)\n",
                 static_cast<int>(results.size()) - played);
    return 1;
  }
  return 0;
}

}  // namespace ringfall::app
