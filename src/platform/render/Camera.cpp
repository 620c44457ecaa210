#include "platform/render/Camera.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"

namespace ringfall::platform {

float Camera::aspect() const {
  if (aspectSet_) return aspect_;
  int w = Screen::width(), h = Screen::height();
  return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.f;
}

float Camera::drawnFieldOfView() const {
  float a = aspect();
  if (keepWidthBelowAspect <= 0.f || a <= 0.f || a >= keepWidthBelowAspect) return fieldOfView;
  // The same horizontal half-angle tangent as at the kept aspect.
  float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad) * keepWidthBelowAspect / a;
  return 2.f * std::atan(t) * Mathf::Rad2Deg;
}

float Camera::drawnOrthographicSize() const {
  float a = aspect();
  if (keepWidthBelowAspect <= 0.f || a <= 0.f || a >= keepWidthBelowAspect) return orthographicSize;
  return orthographicSize * keepWidthBelowAspect / a;
}

Matrix4x4 Camera::projectionMatrix() const {
  float a = aspect();
  if (orthographic) {
    float size = drawnOrthographicSize();
    return Matrix4x4::Ortho(-size * a, size * a, -size, size, nearClipPlane, farClipPlane);
  }
  return Matrix4x4::Perspective(drawnFieldOfView(), a, nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  // Camera space keeps the engine's frame: the camera looks along its +z, which is
  // what projectionMatrix() expects (and how the backend draws).
  Transform* t = transform();
  const Quaternion r = t->rotation();
  return Matrix4x4::TRS(t->position() + r * viewOffset, r, Vector3::One()).Inverse();
}

Camera* Camera::main() {
  if (!Engine::HasCurrent()) return nullptr;
  for (Camera* c : Engine::Current().FindObjectsOfType<Camera>())
    if (c->enabled() && c->gameObject()->tag() == "MainCamera") return c;
  return nullptr;
}

}  // namespace ringfall::platform
