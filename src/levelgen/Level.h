#pragma once
// The tower of one level: the generated rings stacked bottom (index 0) to top,
// with only the top 15 active. The ball reads the bounce height and the top ring
// and asks the level to break the top ring, which slides the window down by one.
#include <functional>
#include <string>
#include <vector>

#include "levelgen/Layer.h"
#include "levelgen/Shape.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace ringfall {

class Level : public platform::MonoBehaviour {
  RF_COMPONENT(Level)
 public:
  Level() = default;

  // Rings kept active at once, from the top.
  static constexpr int kVisibleLayers = 15;

  // The shape of every ring of this level; set before any pattern is built.
  Shape shape;
  // Amplitude and phase step (radians per ring) of the optional width wave.
  float LayerOverDistanceScale = 0.12f;
  float LayerOverDistanceStep = 0.2f;
  // The base platform under the tower.
  platform::Ref<platform::GameObject> StageLayer;

  // All rings, bottom first; the last one is the top ring.
  std::vector<platform::Ref<Layer>> Layers;
  int TopVisible = 0;
  // Lowest active ring; negative once the window has reached the bottom.
  int BottomVisible = 0;
  float Height = 0.f;

  // Turns the generated patterns under this level into the stack: places, scales,
  // turns, names and colours every ring and activates the top 15.
  void Init();
  // The top surface of the top ring; 0 when no ring is left.
  float BouncePositionY() const;
  // The ring the ball stands on, or null when none is left.
  Layer* TopLayer() const;
  // Plays a sound effect by key at a pitch.
  using SoundEffect = std::function<void(const std::string& key, float pitch)>;
  // Breaks the top ring (moving it under `garbage`, see Layer::Break), activates
  // the next ring below the window and plays "hop" through `play`; with no
  // `play` the break is silent.
  void BreakTopLayer(platform::Transform* garbage, const SoundEffect& play);

  void RemapReferences(const platform::Remapper& r) override {
    r(StageLayer);
    r.All(Layers);
  }
};

}  // namespace ringfall
