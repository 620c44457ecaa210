// `ringfall difficulty ...`: its options, the games, then the table and the chart.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>

#include "app/Counted.h"
#include "studio/Difficulty.h"
#include "studio/difficulty/ProgressBar.h"

namespace ringfall::studio {

using namespace platform;
using detail::ProgressBar;

namespace {

// Runs the difficulty report from command line to exit code. Options are checked as they are read,
// so a bad one stops the run before a folder is made or a game played. PlayGames then returns one
// result per game, which feeds the table, the chart and the closing summary. The exit code is 2
// for bad options, 1 when the folder, a file or some game failed, and 0 otherwise.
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

// Accepts the text only if the number runs to its very end and lies in [lo, hi], so "12x" gives
// nothing. A number too big for long comes back from strtol as the largest long, which the range
// check refuses for the limits used here.
std::optional<long> ParseLong(std::string_view s, long lo, long hi) {
  if (s.empty()) return std::nullopt;
  std::string text(s);
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<float> ParseSeconds(std::string_view s) {
  // strtof would read empty text as 0, which is in range, so it has to be refused first.
  if (s.empty()) return std::nullopt;
  std::string text(s);
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  // Written as !(v >= 0) so that NaN, for which every comparison is false, is refused too.
  if (*end != '\0' || !(v >= 0.f) || v > 2.f) return std::nullopt;
  return v;
}

}  // namespace

int RunDifficulty(int argc, char** argv) {
  DifficultyOptions o;
  auto bad = [](const std::string& what) {
    std::cerr << "ringfall difficulty: " << what << "\nRun 'ringfall difficulty --help' for its options.\n";
    return 2;
  };
  // The first two arguments are the program and the subcommand.
  for (int i = 2; i < argc; ++i) {
    std::string_view a = argv[i];
    // v is empty when nothing follows. The option branches test i + 1 < argc themselves, so an
    // option standing last falls through to the "needs a value" branch; those that take a value
    // step i past it.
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
      // "5-10" splits into 5 and 10. Without a dash, substr takes the whole text and the one level
      // is both ends. "-5" leaves nothing before the dash and is refused.
      auto lo = ParseLong(v.substr(0, dash), 1, 100000);
      auto hi = dash == std::string_view::npos ? lo : ParseLong(v.substr(dash + 1), 1, 100000);
      if (!lo || !hi || *hi < *lo)
        return bad("--levels takes A-B (or one level A), 1 <= A <= B <= 100000, not '" + std::string(v) + "'");
      o.firstLevel = static_cast<int>(*lo);
      o.lastLevel = static_cast<int>(*hi);
      ++i;
    } else if (a == "--seeds" && i + 1 < argc) {
      auto n = ParseLong(v, 1, 100000);
      if (!n) return bad("--seeds takes a number of seeds from 1 to 100000, not '" + std::string(v) + "'");
      o.seeds = static_cast<int>(*n);
      ++i;
    } else if (a == "--jobs" && i + 1 < argc) {
      auto n = ParseLong(v, 1, 4096);
      if (!n) return bad("--jobs takes a number of processes from 1 to 4096, not '" + std::string(v) + "'");
      o.jobs = static_cast<int>(*n);
      ++i;
    } else if ((a == "--reaction" || a == "--jitter") && i + 1 < argc) {
      auto s = ParseSeconds(v);
      if (!s) return bad(std::string(a) + " takes seconds from 0 to 2, not '" + std::string(v) + "'");
      (a == "--reaction" ? o.model.reaction : o.model.jitter) = *s;
      ++i;
    } else if (a == "--player" && i + 1 < argc) {
      if (v != "model" && v != "bot") return bad("--player takes 'model' or 'bot', not '" + std::string(v) + "'");
      o.player = v == "bot" ? PlayerKind::Bot : PlayerKind::Model;
      ++i;
    } else if (a == "--out" && i + 1 < argc) {
      if (v.empty()) return bad("--out needs a folder");
      o.out = std::string(v);
      ++i;
    } else if (a == "--levels" || a == "--seeds" || a == "--jobs" || a == "--reaction" || a == "--jitter" ||
               a == "--player" || a == "--out") {
      return bad(std::string(a) + " needs a value");
    } else {
      return bad("unknown option '" + std::string(a) + "'");
    }
  }
  if (o.out.empty()) return bad("--out is required: the folder the table and the chart go into");
  std::error_code ec;
  std::filesystem::create_directories(o.out, ec);
  // This test decides, not ec, so a folder that already exists is fine.
  if (!std::filesystem::is_directory(o.out)) {
    std::cerr << "ringfall difficulty: cannot make the folder " << o.out.string() << "\n";
    return 1;
  }

  const auto start = std::chrono::steady_clock::now();
  std::vector<GameResult> results;
  {
    // The block ends the bar's life before anything else is printed, so its destructor closes the
    // line first.
    ProgressBar bar(o.progress);
    results = PlayGames(o, [&](int done, int total) { bar.Show(done, total); });
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  int played = 0, won = 0;
  for (auto& r : results) {
    // Games whose process died are still in results, marked unfinished; they count neither as
    // played nor as won.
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
  // The table is already written by now, so a failed chart still leaves the CSV in the folder.
  if (!WriteLineChartPng(DifficultyChart(results, "Difficulty by level: " + DescribePlayer(o)), png, &error)) {
    std::cerr << "ringfall difficulty: no chart: " << error << "\n";
    return 1;
  }
  // Follows the cap in PlayGames, which uses no more workers than games: 2 games on 8 cores are
  // reported as 2 processes.
  const int jobs = std::min(o.jobs > 0 ? o.jobs : UsableCores(), static_cast<int>(results.size()));
  std::printf("difficulty: %s (%d won, %.1f%%) on %s in %.1f s; wrote %s and %s\n",
              app::Counted(played, "game", "games").c_str(), won, played ? 100.0 * won / played : 0.0,
              app::Counted(jobs, "process", "processes").c_str(), secs, csv.string().c_str(), png.string().c_str());
  // Lost games turn the exit code to 1 only after both files are written, so the finished games
  // are kept.
  if (const int lost = static_cast<int>(results.size()) - played; lost > 0) {
    std::fprintf(stderr, "ringfall difficulty: %s\n",
                 lost == 1 ? "1 game did not finish (its process died)"
                           : (std::to_string(lost) + " games did not finish (their processes died)").c_str());
    return 1;
  }
  return 0;
}

}  // namespace ringfall::studio
