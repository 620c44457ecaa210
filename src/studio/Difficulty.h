#pragma once
// The difficulty report:
//   ringfall difficulty --levels 1-60 --seeds 20 [--player model|bot] [--reaction S]
//                       [--jitter S] [--new-design] [--jobs N] --out DIR
// plays every level with every seed from a fresh profile at that level, headless,
// one game per process on all the cores it may use, and writes DIR/difficulty.csv
// (one row per game) and DIR/difficulty.png (win rate and level length against
// the level; both level designs with --new-design).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/cairo/LineChart.h"
#include "studio/PlayerModel.h"

namespace ringfall::studio {

enum class PlayerKind { Model, Bot };

struct GameSetup {
  int level = 1;
  uint32_t seed = 1;
  bool newDesign = false;
  PlayerKind player = PlayerKind::Model;
  PlayerModelSettings model;
};

// One game, as the CSV keeps it.
struct GameResult {
  int level = 0;
  uint32_t seed = 0;
  bool newDesign = false;
  bool finished = false;  // false: the game never ran (its process died)
  bool won = false;
  int rings = 0;  // rings of the tower
  int ringsBroken = 0;
  float obstacleShare = 0;  // Obstacle fragments over all fragments of the tower
  float seconds = 0;        // played, from the ball's first bounce to the win or the loss
  int smashes = 0;
  int firePowerUps = 0;
};

struct DifficultyOptions {
  int firstLevel = 1, lastLevel = 60;
  int seeds = 20;  // seeds 1..seeds
  bool bothDesigns = false;
  PlayerKind player = PlayerKind::Model;
  PlayerModelSettings model;
  int jobs = 0;  // processes; 0: one per core this process may run on
  std::filesystem::path out;
  bool progress = true;  // a progress bar on standard error
};

// Plays one game on a fresh engine with a fresh profile in `dataDir` (emptied first).
GameResult PlayGame(const GameSetup& setup, const std::filesystem::path& dataDir);

// Every game of the options, in (design, level, seed) order; `onProgress` is
// called with the number of finished games now and then.
std::vector<GameResult> PlayGames(const DifficultyOptions& options,
                                  const std::function<void(int done, int total)>& onProgress = nullptr);

std::string DifficultyCsv(const std::vector<GameResult>& results);
// The chart of the results: win rate, rings and seconds to win per level, one
// line per level design played.
platform::LineChart DifficultyChart(const std::vector<GameResult>& results, const std::string& title);
// Who played, for the chart's title.
std::string DescribePlayer(const DifficultyOptions& options);

// Processors this process may run on (its affinity mask), at least 1.
int UsableCores();

// `ringfall difficulty ...`; argv[1] is "difficulty". Returns the exit status.
int RunDifficulty(int argc, char** argv);

}  // namespace ringfall::studio
