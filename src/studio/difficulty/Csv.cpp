// The report's table: one row per finished game.
#include <cstdio>
#include <sstream>

#include "studio/Difficulty.h"

namespace ringfall::studio {

// Builds the whole table as one string, a header and then the rows in the order of the results;
// the header, the format string and its arguments must keep the same column order, and won is
// written as 1 or 0.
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

}  // namespace ringfall::studio
