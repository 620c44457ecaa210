#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math/Math.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/scene/Transform.h"

namespace ringfall::platform::detail {

// The world pose of the parents of the bodies, worked out once instead of once
// per body and step: the pieces of a ring all hang from the ring, and every ring
// from the tower. A pose is kept from step to step with the local values of the
// parent and of each transform above it, and worked out again when any of them
// differs, so no change goes unseen. Each value is computed exactly as Transform
// computes it, so a body ends up where SetPosition / SetRotation would have put it.
class ParentPoses {
 public:
  struct Pose {
    Matrix4x4 toWorld;
    Quaternion rotation;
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
    if (t->childCount() > 0) {
      last_ = nullptr;
      ++moves_;
    }
  }

 private:
  struct Link {
    const Transform* transform;  // compared, never read: it may be gone
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  struct Entry {
    Pose pose;
    std::vector<Link> chain;  // the parent, then each transform above it
    uint64_t usedIn = 0;
    uint64_t checkedAt = 0;  // moves_ when last checked against the transforms
  };

  static bool Same(const std::vector<Link>& chain, const Transform* t) {
    size_t i = 0;
    for (; t; t = t->parent(), ++i) {
      if (i == chain.size()) return false;
      const Link& l = chain[i];
      if (l.transform != t || !(l.position == t->localPosition()) || !(l.rotation == t->localRotation()) ||
          !(l.scale == t->localScale()))
        return false;
    }
    return i == chain.size();
  }

  Pose& Of(const Transform* parent) {
    if (parent == last_) return *lastPose_;
    auto [it, made] = poses_.try_emplace(parent);
    Entry& e = it->second;
    // Checked once a pass, and again after a body with children moved.
    if (made || (e.checkedAt != moves_ && !Same(e.chain, parent))) {
      e.pose = Pose{};
      e.pose.toWorld = parent->localToWorldMatrix();
      e.pose.rotation = parent->rotation();
      e.chain.clear();
      for (const Transform* t = parent; t; t = t->parent())
        e.chain.push_back({t, t->localPosition(), t->localRotation(), t->localScale()});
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
};

}  // namespace ringfall::platform::detail
