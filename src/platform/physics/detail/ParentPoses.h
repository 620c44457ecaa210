#pragma once
#include <btBulletDynamicsCommon.h>

#include <unordered_map>

#include "platform/math/Math.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/scene/Transform.h"

namespace ringfall::platform::detail {

// The world pose of the parents of the bodies, worked out once per pass over the
// bodies instead of once per body: the pieces of a ring all hang from the ring, and
// every ring from the tower. Each value is computed exactly as Transform computes it,
// so a body ends up where SetPosition / SetRotation would have put it.
class ParentPoses {
 public:
  struct Pose {
    Matrix4x4 toWorld;
    Quaternion rotation;
    bool hasInverse = false;
    Matrix4x4 toLocal;  // valid once hasInverse
    Quaternion inverseRotation;
  };

  // The cached values describe the transforms as they were: call it when one moved.
  void Clear() {
    poses_.clear();
    last_ = nullptr;
  }

  btTransform WorldPoseOf(const Transform* t) {
    const Transform* parent = t->parent();
    if (!parent) return PoseOf(t);
    const Pose& p = Of(parent);
    Quaternion q = (p.rotation * t->localRotation()).Normalized();
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(p.toWorld.MultiplyPoint(t->localPosition())));
  }

  // Places `t` at a world position and rotation. Moving a transform moves its
  // children, so the cache is dropped when `t` has any.
  void PlaceAt(Transform* t, Vector3 position, Quaternion rotation) {
    if (const Transform* parent = t->parent()) {
      Pose& p = Of(parent);
      if (!p.hasInverse) {
        p.toLocal = p.toWorld.Inverse();
        p.inverseRotation = Quaternion::Inverse(p.rotation);
        p.hasInverse = true;
      }
      t->SetLocalPosition(p.toLocal.MultiplyPoint(position));
      t->SetLocalRotation(p.inverseRotation * rotation);
    } else {
      t->SetLocalPosition(position);
      t->SetLocalRotation(rotation);
    }
    if (t->childCount() > 0) Clear();
  }

 private:
  Pose& Of(const Transform* parent) {
    if (parent == last_) return *lastPose_;
    auto [it, made] = poses_.try_emplace(parent);
    if (made) {
      it->second.toWorld = parent->localToWorldMatrix();
      it->second.rotation = parent->rotation();
    }
    last_ = parent;
    lastPose_ = &it->second;
    return it->second;
  }

  std::unordered_map<const Transform*, Pose> poses_;
  const Transform* last_ = nullptr;
  Pose* lastPose_ = nullptr;
};

}  // namespace ringfall::platform::detail
