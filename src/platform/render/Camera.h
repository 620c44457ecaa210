#pragma once
// A view of the scene. The backend renders every enabled camera in order of
// `depth`, drawing the objects whose render layer is in its culling mask.
#include <cstdint>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/detail/Instances.h"

namespace ringfall::platform {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour, public detail::Instances<Camera> {
  RF_COMPONENT(Camera)
 public:
  Camera() = default;

  bool orthographic = false;
  // Half the height of the view in world units, for orthographic cameras.
  float orthographicSize = 5.f;
  // Vertical field of view in degrees, for perspective cameras.
  float fieldOfView = 60.f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  // Bit i set: objects on render layer i are drawn.
  uint32_t cullingMask = 0xFFFFFFFFu;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.f};
  float depth = 0.f;
  // > 0: below this aspect (width over height) the view keeps the width it has
  // at this aspect: on a taller screen the vertical field of view (or the
  // orthographic size) grows, showing more above and below; at this aspect and
  // wider the vertical field stays as set, so what it frames stays whole.
  // 0: the vertical field always stays as set.
  float keepWidthBelowAspect = 0.f;

  // The vertical field of view in degrees and the orthographic half height drawn
  // on the current screen (fieldOfView and orthographicSize, widened on a
  // narrow screen, see keepWidthBelowAspect).
  float drawnFieldOfView() const;
  float drawnOrthographicSize() const;

  // Moves the picture, not the camera: an offset along the camera's own axes
  // added only when the view is drawn (a shake). Nothing that reads the
  // camera's transform sees it.
  Vector3 viewOffset{};

  // Width over height. Follows the screen until set; ResetAspect follows the screen again.
  float aspect() const;
  void SetAspect(float a) {
    aspect_ = a;
    aspectSet_ = true;
  }
  void ResetAspect() { aspectSet_ = false; }
  bool Draws(int renderLayer) const {
    return renderLayer >= 0 && renderLayer < 32 && (cullingMask >> renderLayer) & 1u;
  }

  Matrix4x4 projectionMatrix() const;
  // World to camera space, looking along the camera's +z; projectionMatrix() * this
  // takes a world point to clip space.
  Matrix4x4 worldToCameraMatrix() const;

  // The first enabled camera tagged "MainCamera" in the loaded scenes, or null.
  static Camera* main();

 private:
  float aspect_ = 1.f;
  bool aspectSet_ = false;
};

}  // namespace ringfall::platform
