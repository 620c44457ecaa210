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

// The half turn of a body spinning at `w` for `dt` seconds, in Bullet's exponential
// map (btTransformUtil::integrateTransform): the factor that makes `w` the turn's
// axis part, and the cosine of half its angle. `speed` is |w|, as btVector3::length
// works it out.
struct HalfTurn {
  btScalar scale, cosHalf;
};
inline HalfTurn HalfTurnOf(const btVector3& w, btScalar speed, btScalar dt) {
  constexpr btScalar kMaxTurn = btScalar(0.5) * SIMD_HALF_PI;  // per step
  btScalar angle = w.length2() > SIMD_EPSILON ? speed : btScalar(0);
  if (angle * dt > kMaxTurn) angle = kMaxTurn / dt;
  if (angle < btScalar(0.001))
    return {btScalar(0.5) * dt - (dt * dt * dt) * btScalar(0.020833333333) * angle * angle,
            btCos(angle * dt * btScalar(0.5))};
  // (0.5 * angle) * dt and (angle * dt) * 0.5 are one float (halving is exact), so
  // the sine and the cosine share their argument and one call.
  const btScalar half = btScalar(0.5) * angle * dt;
  const btScalar cosHalf = btCos(half);
  return {btSin(half) / angle, cosHalf};
}

// `q` turned by that half turn of `w` (then normalised, as Bullet does).
inline btQuaternion TurnedBy(const btQuaternion& q, const btVector3& w, HalfTurn h) {
  const btVector3 axis = w * h.scale;
  btQuaternion turned = btQuaternion(axis.x(), axis.y(), axis.z(), h.cosHalf) * q;
  turned.safeNormalize();
  return turned;
}

}  // namespace ringfall::platform::detail
