/*
 * Two independent motions share this component. Update glides the local height toward the target
 * that Set and the chase calls write, while LateUpdate turns the shake's clock into a view offset.
 * Neither touches the other's state, so both can run at once.
 */
#include "core/CameraController.h"

#include <cmath>

#include "foundation/Config.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"

namespace ringfall {

using namespace platform;

void CameraController::Awake() { target = transform()->localPosition().y; }

void CameraController::Set(float y) {
  Vector3 p = transform()->localPosition();
  transform()->SetLocalPosition({p.x, y, p.z});
  // Otherwise the next Update would glide back to the old target.
  target = y;
}

bool CameraController::Follows() const { return transform()->position().y > kFollowFloor; }

void CameraController::Update() {
  Vector3 p = transform()->localPosition();
  float d = p.y - target;
  if (d == 0.f) return;
  Config* config = Config::Instance();
  if (!config) return;
  float step = -(d > 0 ? 1.f : -1.f) * config->SmashSpeed * Time::smoothDeltaTime();
  // Clamped to land exactly: with 0.3 left and a step of 0.5, y becomes target, so d is 0 next
  // frame.
  float y = std::fabs(step) >= std::fabs(d) ? target : p.y + step;
  transform()->SetLocalPosition({p.x, y, p.z});
}

void CameraController::Shake(float amplitude, float duration) {
  // Compares with the faded reach: a 0.1 shake replaces a 0.3 one lasting 0.45 s after about 0.19
  // s.
  if (amplitude <= 0.f || duration <= 0.f || amplitude < ShakeAmplitude()) return;
  shakeAmplitude = amplitude;
  shakeDuration = duration;
  shakeTime = 0;
}

float CameraController::ShakeAmplitude() const {
  // Also covers the initial zero duration, which would divide by zero below.
  if (shakeTime >= shakeDuration) return 0.f;
  const float left = 1.f - shakeTime / shakeDuration;
  return shakeAmplitude * left * left;
}

void CameraController::LateUpdate() {
  Camera* camera = gameObject()->GetComponent<Camera>();
  if (!camera) return;
  const float reach = ShakeAmplitude();
  if (reach <= 0.f) {
    // Clears the last offset, or the picture would stay displaced.
    camera->viewOffset = {};
    return;
  }
  // Two fast, unrelated sways: no random numbers, so the game's own sequence is untouched.
  constexpr float kTwoPi = 6.2831853f;
  camera->viewOffset = {reach * std::sin(shakeTime * kTwoPi * 23.f), reach * std::sin(shakeTime * kTwoPi * 31.f + 1.3f),
                        0.f};
  shakeTime += Time::deltaTime();
}

}  // namespace ringfall
