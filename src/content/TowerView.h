#pragma once
// The designer's view of a generated tower:
//   ringfall tower --level N [--seed S] [--new-design]
// prints one line per ring from the top, each fragment as '.' (Glass) or '#'
// (Obstacle) in index order (with the per-ring turn a column is the path of a
// smash), then the ring count, the shape and the patterns with their ring ranges.
// The same seed gives the same tower.
#include <cstdint>
#include <string>

namespace ringfall {

// argv[0] is the program; a first argument "tower" is skipped. Returns the exit status.
int RunTowerView(int argc, char** argv);

struct TowerViewOptions {
  int level = 1;
  uint32_t seed = 0;  // 0: a fresh seed, printed so that the tower can be had again
  bool newDesign = false;
};
// The text RunTowerView prints for these options.
std::string DescribeTower(const TowerViewOptions& options);

}  // namespace ringfall
