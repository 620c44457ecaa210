#pragma once
// Glides the game camera up and down the tower toward a target height at the
// smash speed, landing exactly on the target.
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

  void Awake() override;
  void Update() override;

 private:
  float target = 0;
};

}  // namespace ringfall
