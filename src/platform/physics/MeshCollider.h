#pragma once
// A convex collider built from a mesh (the object's MeshFilter mesh unless one is
// set). On an object with a Rigidbody it is that body's shape; on its own it is
// a static collider that follows its transform.
#include <memory>

#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

namespace ringfall::platform {

class PhysicsWorld;

class MeshCollider : public Behaviour {
  RF_COMPONENT(MeshCollider)
 public:
  MeshCollider() = default;
  MeshCollider(const MeshCollider& o);
  ~MeshCollider() override;

  // Colliders here are always convex hulls of their mesh; the flag is kept for authored data.
  bool convex = true;
  // The mesh the hull is built from; null: the object's MeshFilter mesh.
  const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> m);
  // The mesh in use: the one set, else the MeshFilter's (null when there is none).
  std::shared_ptr<Mesh> EffectiveMesh() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;
  void Touch();

  std::shared_ptr<Mesh> sharedMesh_;
  std::shared_ptr<PhysicsWorld> world_;
  int slot_ = -1;  // own static body, used while the object has no Rigidbody
};

}  // namespace ringfall::platform
