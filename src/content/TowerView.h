#pragma once
// The designer's view of a generated tower:
//   ringfall tower --level N [--seed S] [--new-design] [--png tower.png]
// prints one line per ring from the top, each fragment as '.' (Glass) or '#'
// (Obstacle) in index order (with the per-ring turn a column is the path of a
// smash), then the ring count, the shape and the patterns with their ring ranges.
// With --png the tower is drawn instead, by whoever RunTowerView is given to draw
// with. The same seed gives the same tower.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levelgen/Shape.h"

namespace ringfall {

class Level;

struct TowerViewOptions {
  int level = 1;
  uint32_t seed = 0;  // 0: a fresh seed, printed so that the tower can be had again
  bool newDesign = false;
  std::filesystem::path png;  // draw the tower into this picture instead of printing it
};

// A run of rings built by one pattern, counted from the top of the tower (0-based).
struct PatternSpan {
  std::string name, kind;
  int firstRing = 0, rings = 0;  // a pattern that builds no ring has rings == 0
  int section = 0;               // the tower's third it fills: 0 at the top
};

// The tower of the options on the running engine, built with the same steps in
// the same order as the start of a level in the game. Null `level` when the
// level template is missing.
struct BuiltTower {
  Level* level = nullptr;
  Shape shape;
  std::vector<PatternSpan> patterns;
};
BuiltTower BuildTower(const TowerViewOptions& options);
// The same on an engine whose tower tables are already registered
// (content::RegisterTower), for building many towers on one engine.
BuiltTower BuildRegisteredTower(const TowerViewOptions& options);

// Obstacle fragments over all the fragments of the tower's rings.
float ObstacleShare(const Level& level);

// The text RunTowerView prints for these options (on an engine of its own).
std::string DescribeTower(const TowerViewOptions& options);
// The same text for a tower already built with the engine seed `seed`.
std::string DescribeBuiltTower(const BuiltTower& tower, const TowerViewOptions& options, uint32_t seed);

// The options of "ringfall tower" arguments (without the program; a first
// "tower" is skipped). Nothing, with `error` set, for a bad argument or no
// --level; nothing with `help` set for --help.
std::optional<TowerViewOptions> ReadTowerViewArgs(const std::vector<std::string_view>& args, std::string& error,
                                                  bool& help);

// Draws the tower of `options` into `options.png`; false with `error` set when it cannot.
using TowerPainter = std::function<bool(const TowerViewOptions& options, std::string& error)>;

// argv[0] is the program; a first argument "tower" is skipped. Returns the exit
// status. Without a painter, --png is refused.
int RunTowerView(int argc, char** argv, const TowerPainter& painter = nullptr);

}  // namespace ringfall
