#pragma once
// The authored tower: fragment meshes and templates, the shape table, the ring
// and level templates, the materials, the pattern templates and libraries, and
// the colour themes. Tables come from assets/ (shapes.json, patterns.json,
// colors.json), read once per process.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levelgen/ColorManager.h"
#include "levelgen/LevelSelection.h"
#include "levelgen/Pattern.h"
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

// Bounds the readers hold a table to: past them a table would build towers,
// meshes or loops no level can use, at any cost in memory and time.
inline constexpr int kMaxBlockRings = 1000;    // minLength, maxLength
inline constexpr int kMaxRingFragments = 360;  // segment counts, layout rings, lanes, turns
inline constexpr int kMaxLayoutRings = 1000;

// One pattern template of patterns.json; a field left out keeps the pattern's default.
struct PatternDefinition {
  std::string name, kind;
  std::optional<std::vector<int>> availableSection;  // thirds 0 .. 2
  std::optional<int> unlockLevel, minLength, maxLength;
  std::optional<int> numberLane, sameRotLayer, deviationRot;  // lanes
  std::optional<bool> isInterleaved;
  bool zikzak = false;                  // deviationType "Zikzak" (else "Normal")
  std::optional<bool> additionalGlass;  // custom loops
  std::string layout;                   // custom loops: a name of the layouts table
};

struct PatternTable {
  std::vector<PatternDefinition> patterns;  // by name
  std::map<std::string, CustomPatternLayer> layouts;
  std::vector<std::string> patternData, patternDataTestShort, patternDataTestLong;
  std::string blankPattern;
};

struct ColorTable {
  std::vector<PairGradientColor> listBackgroundColor, listStackColor;  // one theme per entry, as many of each
};

// The readers of the three tables. Nothing, with the reason in `error`, unless the
// whole table is well-formed: every field of the right type and within the bounds
// above, segment counts that divide 360 and name fragment styles that exist, and
// every pattern and layout that is named defined.
std::optional<std::vector<ShapeGroup>> ParseShapeTable(std::string_view text, std::string& error);
std::optional<PatternTable> ParsePatternTable(std::string_view text, std::string& error);
std::optional<ColorTable> ParseColorTable(std::string_view text, std::string& error);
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
