#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/math/Math.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/scene/Transform.h"

namespace ringfall::platform::detail {

// The world pose of the parents of the bodies, with its inverse worked out once
// instead of once per body and step: the pieces of a ring all hang from the ring,
// and every ring from the tower. A transform keeps its own world matrix and
// rotation until it or one above it moves; a kept inverse is worked out again
// whenever that matrix or rotation differs from the one it was made from, so no
// change goes unseen, and a body ends up where SetPosition / SetRotation would
// have put it.
class ParentPoses {
 public:
  struct Pose {
    Matrix4x4 toWorld;
    Quaternion rotation;
    uint64_t stamp = 0;  // differs from one pose to the next
    bool hasInverse = false;
    Matrix4x4 toLocal;  // valid once hasInverse
    Quaternion inverseRotation;
  };

  // A new pass over the bodies: every kept pose is checked again before use.
  // Poses not used for a while are let go.
  void NewPass() {
    last_ = nullptr;
    ++moves_;
    if (++pass_ % 64 != 0) return;
    std::erase_if(poses_, [this](const auto& e) { return e.second.usedIn + 64 < pass_; });
  }

  btTransform WorldPoseOf(const Transform* t) {
    const Transform* parent = t->parent();
    if (!parent) return PoseOf(t);
    const Pose& p = Of(parent);
    Quaternion q = (p.rotation * t->localRotation()).Normalized();
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(p.toWorld.MultiplyPoint(t->localPosition())));
  }

  // Places `t` at a world position and rotation. Moving a transform moves its
  // children: when `t` has any, the next parent's pose is checked again.
  void PlaceAt(Transform* t, Vector3 position, Quaternion rotation) {
    if (const Transform* parent = t->parent()) {
      const Pose& p = Inverted(Of(parent));
      t->SetLocalPosition(p.toLocal.MultiplyPoint(position));
      t->SetLocalRotation(p.inverseRotation * rotation);
    } else {
      t->SetLocalPosition(position);
      t->SetLocalRotation(rotation);
    }
    if (t->childCount() > 0) Moved();
  }

  // The kept pose of a parent, checked against it once a pass.
  Pose& Of(const Transform* parent) {
    if (parent == last_) return *lastPose_;  // the pieces of one ring follow one another
    return Look(parent);
  }
  static Pose& Inverted(Pose& p) {
    if (!p.hasInverse) {
      p.toLocal = p.toWorld.Inverse();
      p.inverseRotation = Quaternion::Inverse(p.rotation);
      p.hasInverse = true;
    }
    return p;
  }
  // A transform with children was placed: the poses below it are checked again.
  void Moved() {
    last_ = nullptr;
    ++moves_;
  }

 private:
  struct Entry {
    Pose pose;
    uint64_t usedIn = 0;
    uint64_t checkedAt = 0;  // moves_ when last checked against the transform
  };

  template <class T>
  static bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  }

  Pose& Look(const Transform* parent) {
    auto [it, made] = poses_.try_emplace(parent);
    Entry& e = it->second;
    // Checked once a pass, and again after a body with children moved.
    if (made || e.checkedAt != moves_) {
      const Matrix4x4 toWorld = parent->localToWorldMatrix();
      const Quaternion rotation = parent->rotation();
      if (made || !SameBits(toWorld, e.pose.toWorld) || !SameBits(rotation, e.pose.rotation)) {
        e.pose = Pose{};
        e.pose.toWorld = toWorld;
        e.pose.rotation = rotation;
        e.pose.stamp = ++stamps_;
      }
    }
    e.usedIn = pass_;
    e.checkedAt = moves_;
    last_ = parent;
    lastPose_ = &e.pose;
    return e.pose;
  }

  std::unordered_map<const Transform*, Entry> poses_;
  const Transform* last_ = nullptr;
  Pose* lastPose_ = nullptr;
  uint64_t pass_ = 0;
  uint64_t moves_ = 0;  // grows with every pass and every move that may move other transforms
  uint64_t stamps_ = 0;
};

}  // namespace ringfall::platform::detail
