#pragma once
// Pattern generators: each authored template builds one block of rings of the
// tower and decides, ring by ring, which fragments are Glass and which Obstacle.
// The level selection copies a template under the level and calls CreatePattern;
// the copy builds its rings as its own children, the first one highest.
#include <memory>
#include <vector>

#include "levelgen/Layer.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace ringfall {

class Level;

class Pattern : public platform::MonoBehaviour {
  RF_COMPONENT(Pattern)
 public:
  Pattern() = default;

  // Thirds of the tower it may be used in: 0 top, 1 middle, 2 bottom.
  std::vector<int> availableSection{0, 1, 2};
  // First level number at which it may be used.
  int unlockLevel = 0;
  // Fewest rings it builds, and the bound (excluded) on how many.
  int minLength = 8;
  int maxLength = 15;

  // Rings this copy builds (set by CreatePattern).
  int numberLayer() const { return numberLayer_; }

  // Builds the rings; the base pattern builds none.
  virtual void InitPattern() {}
  // Draws the ring count in [minLength, maxNumberLayer) (minLength when the range
  // is empty) and builds the block for `level`.
  void CreatePattern(Level* level, int maxNumberLayer);

  void RemapReferences(const platform::Remapper& r) override { r(level); }

 protected:
  // A new ring from "Layers/LayerPrefab" in the level's shape, under this pattern.
  // Null (and an error logged) when the template or the level is missing.
  Layer* BuildLayer();
  int SegmentCount() const;

  platform::Ref<Level> level;
  int numberLayer_ = 0;
};

// All Glass but one Obstacle at one random position, the same in every ring.
class PatternBlank : public Pattern {
  RF_COMPONENT(PatternBlank)
 public:
  void InitPattern() override;
};

// Glass on the even positions, Obstacle on the odd ones, in every ring.
class PatternXenKe : public Pattern {
  RF_COMPONENT(PatternXenKe)
 public:
  void InitPattern() override;
};

enum class LayerDeviationType { Normal = 1, Zikzak = 2 };

// Lanes: a few random fragment positions that drift around the ring as the block goes down.
class PatternLane : public Pattern {
 public:
  int numberLane = 0;
  // Every odd ring of the block entirely Glass.
  bool isInterleaved = false;
  // Rings between two lane shifts; 0 or less: the lanes never move.
  int sameRotLayer = 3;
  // Positions the lanes move by at each shift.
  int deviationRot = 1;
  LayerDeviationType deviationType = LayerDeviationType::Normal;

 protected:
  void BuildLanes(FragmentType laneType);
};

// The lanes are Glass, every other fragment Obstacle.
class PatternComboLane : public PatternLane {
  RF_COMPONENT(PatternComboLane)
 public:
  void InitPattern() override { BuildLanes(FragmentType::Glass); }
};

// The lanes are Obstacle, every other fragment Glass.
class PatternObstacleLane : public PatternLane {
  RF_COMPONENT(PatternObstacleLane)
 public:
  void InitPattern() override { BuildLanes(FragmentType::Obstacle); }
};

// One hand-made ring layout: per fragment position, 1 for Glass, anything else Obstacle.
struct CustomLayer {
  std::vector<int> fragments;
};

// A data asset of hand-made layouts.
class CustomPatternLayer {
 public:
  std::vector<CustomLayer> layers;
};

// Hand-made layouts repeated in a loop down the block.
class PatternCustomLoop : public Pattern {
  RF_COMPONENT(PatternCustomLoop)
 public:
  std::shared_ptr<const CustomPatternLayer> data;
  // Positions beyond a layout's list are Glass (else Obstacle).
  bool additionalGlass = true;
  void InitPattern() override;
};

}  // namespace ringfall
