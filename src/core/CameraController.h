#pragma once
// Glides the game camera up and down the tower toward a target height at the
// smash speed, landing exactly on the target. It also shakes the picture (a
// death, the fire starting) through the camera's view offset: the camera's
// transform, which the ball's rules read, never shakes.
#include "platform/core/Engine.h"

namespace ringfall {

class CameraController : public platform::MonoBehaviour {
  RF_COMPONENT(CameraController)
 public:
  float Target() const { return target; }
  // Puts the camera at height y at once.
  void Set(float y);
  void Chase(float y) { target = y; }
  // Lowers the target; a higher value is ignored.
  void ChaseDown(float y) {
    if (y < target) target = y;
  }

  // The ball's calls while it plays. The camera follows it down the tower only
  // while the camera's world height is above kFollowFloor: lower down it stays
  // where it is, which the authored placement suits.
  static constexpr float kFollowFloor = 7.f;
  bool Follows() const;
  // Chase(y) while the camera follows.
  void Follow(float y) {
    if (Follows()) Chase(y);
  }
  // ChaseDown(y) while the camera follows.
  void FollowDown(float y) {
    if (Follows()) ChaseDown(y);
  }

  // A shake of the picture that dies away over `duration` seconds. A weaker
  // shake does not cut a stronger one short.
  void Shake(float amplitude, float duration);
  // The shake's present reach (0 when still).
  float ShakeAmplitude() const;
  static constexpr float kDeathShake = 0.3f, kDeathShakeTime = 0.45f;
  static constexpr float kFireShake = 0.1f, kFireShakeTime = 0.3f;

  void Awake() override;
  void Update() override;
  void LateUpdate() override;

 private:
  float target = 0;
  float shakeAmplitude = 0, shakeDuration = 0, shakeTime = 0;
};

}  // namespace ringfall
