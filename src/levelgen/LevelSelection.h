#pragma once
// Turns a level number into a tower: the height grows with the level, the three
// thirds of the tower are filled with pattern templates that suit the section,
// the room left and the level, and a blank filler closes any leftover space.
//
// The gameplay controller holds one and calls RandomLevel at every level start.
#include <vector>

#include "levelgen/Level.h"
#include "levelgen/Pattern.h"
#include "levelgen/Shape.h"
#include "platform/core/Object.h"

namespace ringfall {

class LevelSelection {
 public:
  // The pattern libraries (templates): used while Config.NewLevelDesign is off,
  // and the short and long ones used while it is on.
  std::vector<platform::Ref<Pattern>> patternData;
  std::vector<platform::Ref<Pattern>> patternDataTestShort;
  std::vector<platform::Ref<Pattern>> patternDataTestLong;
  // Fills the space a section has left.
  platform::Ref<Pattern> blankPattern;

  // A new tower from "Layers/LevelPrefab", filled but not initialised, or null
  // (and an error logged) when the template is missing.
  Level* RandomLevel(int level, const Shape& shape) const;
  // A random template of patternData that suits, or null.
  Pattern* RandomPattern(int section, int availableSlot, int level) const;
  // A random template of the long or the short list that suits, or null.
  Pattern* RandomTestPattern(bool longPattern, int section, int availableSlot, int level) const;

  // The selection filter: the section is available, the level unlocked and the room enough.
  static bool Suits(const Pattern& p, int section, int availableSlot, int level);
  // Rings a level asks for (before the split in thirds).
  static int TotalLayers(int level);
};

}  // namespace ringfall
