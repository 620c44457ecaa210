#include "core/CameraController.h"

#include <cmath>

#include "foundation/Config.h"

namespace ringfall {

using namespace platform;

void CameraController::Awake() { target = transform()->localPosition().y; }

void CameraController::Set(float y) {
  Vector3 p = transform()->localPosition();
  transform()->SetLocalPosition({p.x, y, p.z});
  target = y;
}

void CameraController::Update() {
  Vector3 p = transform()->localPosition();
  float d = p.y - target;
  if (d == 0.f) return;
  Config* config = Config::Instance();
  if (!config) return;
  float step = -(d > 0 ? 1.f : -1.f) * config->SmashSpeed * Time::smoothDeltaTime();
  float y = std::fabs(step) >= std::fabs(d) ? target : p.y + step;
  transform()->SetLocalPosition({p.x, y, p.z});
}

}  // namespace ringfall
