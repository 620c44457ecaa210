// The report's chart: win rate, rings and seconds to win per level.
#include <cmath>
#include <cstdio>
#include <map>

#include "app/Counted.h"
#include "studio/Difficulty.h"

namespace ringfall::studio {

using namespace platform;

// Describes who played and reduces the game results to three chart panels. Finished games are
// summed by design and level, and each sum gives one point per panel: percentage won, mean rings,
// and mean seconds over the won games. RunDifficulty puts the description into the chart's title,
// then hands the finished chart on to be written as a picture.
std::string DescribePlayer(const DifficultyOptions& o) {
  const std::string seeds = app::Counted(o.seeds, "seed", "seeds") + " a level";
  if (o.player == PlayerKind::Bot) return "the bot, " + seeds;
  char text[160];
  std::snprintf(text, sizeof text, "the player model (reaction %.2f s, timing error %.2f s), %s",
                static_cast<double>(o.model.reaction), static_cast<double>(o.model.jitter), seeds.c_str());
  return text;
}

LineChart DifficultyChart(const std::vector<GameResult>& results, const std::string& title) {
  struct Sums {
    int games = 0, wins = 0;
    double rings = 0, winSeconds = 0;
  };
  // Index 0 holds the old design and 1 the new, matching colors and names below. The map keeps
  // levels in ascending order, so the points run left to right.
  std::map<int, Sums> byLevel[2];
  for (const GameResult& r : results) {
    // An entry is made only for a finished game, so games is at least 1 wherever it divides below.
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
    if (byLevel[d].empty()) continue;
    ChartSeries w{names[d], colors[d], false, {}}, n{names[d], colors[d], false, {}}, t{names[d], colors[d], false, {}};
    for (auto& [level, s] : byLevel[d]) {
      w.points.push_back({level, 100.0 * s.wins / s.games});
      n.points.push_back({level, s.rings / s.games});
      // A level without a win has no mean time, so its point is NaN instead of a division by zero.
      // With 5 wins in 20 games taking 150 s together, the points are 25 % and 30 s.
      t.points.push_back({level, s.wins ? s.winSeconds / s.wins : std::nan("")});
    }
    winRate.series.push_back(std::move(w));
    rings.series.push_back(std::move(n));
    seconds.series.push_back(std::move(t));
  }
  chart.panels = {winRate, rings, seconds};
  return chart;
}

}  // namespace ringfall::studio
