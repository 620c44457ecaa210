#pragma once
// Between the engine's vectors and poses and Bullet's.
#include <btBulletDynamicsCommon.h>

#include "platform/math/Math.h"
#include "platform/scene/Transform.h"

namespace ringfall::platform::detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

inline btTransform PoseOf(const Transform* t) {
  Quaternion q = t->rotation().Normalized();
  return btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(t->position()));
}

}  // namespace ringfall::platform::detail
