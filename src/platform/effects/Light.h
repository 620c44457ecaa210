#pragma once
// The scene's light: a directional light shining along its object's forward
// axis, and the ambient light around everything. Without any enabled Light the
// backend lights the scene from the upper left, in front of the tower.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/detail/Instances.h"

namespace ringfall::platform {

class Light : public Behaviour, public detail::Instances<Light> {
  RF_COMPONENT(Light)
 public:
  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  float intensity() const { return intensity_; }
  void SetIntensity(float i) { intensity_ = i; }
  // Surfaces drawn by cameras whose culling mask meets this mask are lit by it.
  uint32_t cullingMask = 0xFFFFFFFFu;

 private:
  Color color_{1.f, 0.97f, 0.92f, 1.f};
  float intensity_ = 1.f;
};

// Light that reaches every surface: a blend from the ground colour (surfaces
// facing down) to the sky colour (facing up).
struct AmbientLight {
  Color sky{0.55f, 0.58f, 0.66f, 1.f};
  Color ground{0.30f, 0.28f, 0.30f, 1.f};
};

class RenderSettings {
 public:
  static AmbientLight& ambient();
};

}  // namespace ringfall::platform
