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

// `q` turned by the angular velocity `w` for `dt` seconds: Bullet's exponential
// map (btTransformUtil::integrateTransform), on the quaternion itself.
inline btQuaternion Turned(const btQuaternion& q, const btVector3& w, btScalar dt) {
  constexpr btScalar kMaxTurn = btScalar(0.5) * SIMD_HALF_PI;  // per step
  const btScalar angle2 = w.length2();
  btScalar angle = angle2 > SIMD_EPSILON ? btSqrt(angle2) : btScalar(0);
  if (angle * dt > kMaxTurn) angle = kMaxTurn / dt;
  const btVector3 axis = angle < btScalar(0.001)
                             ? w * (btScalar(0.5) * dt - (dt * dt * dt) * btScalar(0.020833333333) * angle * angle)
                             : w * (btSin(btScalar(0.5) * angle * dt) / angle);
  btQuaternion turned = btQuaternion(axis.x(), axis.y(), axis.z(), btCos(angle * dt * btScalar(0.5))) * q;
  turned.safeNormalize();
  return turned;
}

}  // namespace ringfall::platform::detail
