// The mesh collider: the shape of its object's body, or a static body of its own.
#include "platform/physics/MeshCollider.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"

namespace ringfall::platform {

// ---- MeshCollider ----

MeshCollider::MeshCollider(const MeshCollider& o) : Behaviour(o), convex(o.convex), sharedMesh_(o.sharedMesh_) {}

MeshCollider::~MeshCollider() {
  if (world_ && slot_ >= 0) world_->Release(slot_);
  // The body that used this collider as its shape goes back to having none.
  if (gameObject() && !gameObject()->IsDestroyed())
    if (auto* rb = gameObject()->GetComponent<Rigidbody>()) rb->CollidersChanged();
}

void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> m) {
  sharedMesh_ = std::move(m);
  Touch();
}

std::shared_ptr<Mesh> MeshCollider::EffectiveMesh() const {
  if (sharedMesh_) return sharedMesh_;
  auto* f = gameObject() ? gameObject()->GetComponent<MeshFilter>() : nullptr;
  return f ? f->sharedMesh() : nullptr;
}

void MeshCollider::Touch() {
  if (!gameObject()) return;
  if (auto* rb = gameObject()->GetComponent<Rigidbody>()) rb->CollidersChanged();
  if (world_ && slot_ >= 0) world_->MarkDirty(slot_);
}

void MeshCollider::OnEnable() {
  if (!world_) world_ = PhysicsWorld::Acquire();
  if (slot_ < 0) slot_ = world_->Register(this, false);
  Touch();
}

void MeshCollider::OnDisable() { Touch(); }

}  // namespace ringfall::platform
