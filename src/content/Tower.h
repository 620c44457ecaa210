#pragma once
// The authored tower: fragment meshes and templates, the shape table, the ring
// and level templates, the materials, the pattern templates and libraries, and
// the colour themes. Tables come from assets/ (shapes.json, patterns.json,
// colors.json), read once per process.
#include <string>
#include <vector>

#include "levelgen/ColorManager.h"
#include "levelgen/LevelSelection.h"
#include "levelgen/Shape.h"
#include "platform/core/Resources.h"

namespace ringfall::content {

// Registers everything above with `res` (templates are built on first load):
//   "Materials/Glass", "Materials/Obstacle", "Materials/Stage"
//   "Meshes/Fragments/<prefix><n>", "Meshes/Stage"
//   "Fragments/<prefix><n>" for every prefix and count the shape table names
//   "ShapeData", "Layers/LayerPrefab", "Layers/LevelPrefab"
//   "Patterns/<name>" for every pattern, "Patterns/Layouts/<name>" for every custom layout
// A table that cannot be read is logged at error level and its content left out.
void RegisterTower(platform::Resources& res);

// The gameplay controller's pattern libraries, from the registered templates.
// Missing templates are logged and left out.
LevelSelection TowerPatterns();

// Gives a colour manager the authored themes.
void ApplyColorThemes(ColorManager& manager);

// The tables as read from assets/.
struct PatternEntry {
  std::string name;
  std::string kind;  // Blank, XenKe, ComboLane, ObstacleLane, CustomLoop
};
struct TowerTables {
  std::vector<ShapeGroup> shapeGroups;
  std::vector<PatternEntry> patterns;
  std::vector<std::string> patternData, patternDataTestShort, patternDataTestLong;
  std::string blankPattern;
  std::vector<std::string> layouts;
  std::vector<PairGradientColor> listBackgroundColor, listStackColor;
  bool ok = false;  // every table was read
};
const TowerTables& Tables();

}  // namespace ringfall::content
