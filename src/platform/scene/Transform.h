#pragma once
#include <string_view>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace ringfall::platform {

// Position, rotation and scale relative to the parent, and the place in the
// hierarchy. Every game object has exactly one, created with it.
class Transform : public Component {
  RF_COMPONENT(Transform)
 public:
  Transform() = default;
  Transform(const Transform& o);

  Transform* parent() const { return parent_; }
  // Keeps the world pose when worldPositionStays, else keeps the local values.
  // A child of an object in another scene moves to that scene.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& Children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // Direct child by name, or a path "a/b/c"; null when missing.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;
  Transform* root();

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Moved(false);
  }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    Moved(true);
  }
  Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) {
    localScale_ = s;
    Moved(false);
  }

  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const;
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const;

  void Translate(Vector3 delta) { SetLocalPosition(localPosition_ + delta); }
  // Rotates about the local axes by Euler degrees.
  void Rotate(Vector3 euler) { SetLocalRotation(localRotation_ * Quaternion::Euler(euler)); }

  Matrix4x4 localToWorldMatrix() const { return World(); }
  Vector3 TransformPoint(Vector3 p) const { return World().MultiplyPoint(p); }
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformPoint(Vector3 p) const { return World().Inverse().MultiplyPoint(p); }
  Vector3 up() const { return rotation() * Vector3::Up(); }
  Vector3 forward() const { return rotation() * Vector3::Forward(); }
  Vector3 right() const { return rotation() * Vector3::Right(); }

 private:
  friend class GameObject;
  friend class Engine;
  void DetachFromParent();
  // The world matrix and rotation are kept until this transform or one above it
  // changes: a change marks the transform and everything below it, and a stale
  // value is worked out again, from its parent's, when next asked for. A marked
  // transform's children are all marked, so marking stops at a marked one.
  const Matrix4x4& World() const;
  void Moved(bool turned) {
    if (!worldStale_ || (turned && !rotationStale_)) MarkStale(turned);
  }
  void MarkStale(bool turned);
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Matrix4x4 world_;
  mutable Quaternion worldRotation_;
  mutable Vector3 worldEuler_;  // of worldRotation_, unless eulerStale_
  mutable bool worldStale_ = true, rotationStale_ = true, eulerStale_ = true;
};

}  // namespace ringfall::platform
