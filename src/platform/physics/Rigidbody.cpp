// The rigid body: its settings, velocities and the forces waiting for the next step.
#include "platform/physics/Rigidbody.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace ringfall::platform {

// ---- Rigidbody ----

Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      maxAngularVelocity_(o.maxAngularVelocity_),
      isKinematic_(o.isKinematic_),
      mass_(o.mass_),
      detectCollisions_(o.detectCollisions_),
      useGravity_(o.useGravity_) {}

Rigidbody::~Rigidbody() {
  if (world_ && slot_ >= 0) world_->Release(slot_);
  // A collider left behind on a living object becomes a static body of its own.
  if (gameObject() && !gameObject()->IsDestroyed())
    for (MeshCollider* c : gameObject()->GetComponents<MeshCollider>()) c->Touch();
}

// Only queues the slot for the next sync; before the first enable there is no slot and nothing to
// queue.
void Rigidbody::Touch() {
  if (world_ && slot_ >= 0) world_->MarkDirty(slot_);
}

void Rigidbody::CollidersChanged() {
  if (world_ && slot_ >= 0) world_->impl_->bodies[static_cast<size_t>(slot_)].colliderKnown = false;
  Touch();
}

// Ends the body's flight, if it has one, by writing the state worked out for the current step back
// into its motion. Whatever a flight was computed from must change only after this call.
void Rigidbody::Land() {
  if (world_ && slot_ >= 0) {
    detail::PhysicsImpl& im = *world_->impl_;
    im.Land(im.bodies[static_cast<size_t>(slot_)]);
  }
}

// The slot survives a disable, so registering happens once and later enables only mark the body
// dirty.
void Rigidbody::OnEnable() {
  if (!world_) world_ = PhysicsWorld::Acquire();
  if (slot_ < 0) {
    slot_ = world_->Register(this, true);
    // A collider of this object stops being a static body of its own. (Later the
    // two are switched on and off together, with their object.)
    for (MeshCollider* c : gameObject()->GetComponents<MeshCollider>()) c->Touch();
  }
  Touch();
}

void Rigidbody::OnDisable() { Touch(); }

void Rigidbody::SetIsKinematic(bool k) {
  if (isKinematic_ == k) return;
  isKinematic_ = k;
  Touch();
}
void Rigidbody::SetMass(float m) {
  mass_ = m;
  Touch();
}
void Rigidbody::SetDetectCollisions(bool on) {
  if (detectCollisions_ == on) return;
  detectCollisions_ = on;
  Touch();
}
void Rigidbody::SetUseGravity(bool on) {
  if (useGravity_ == on) return;
  useGravity_ = on;
  Touch();
}

// A flight keeps the damping series it began with, so it lands under the old drag first. No Touch
// is needed: a stepped body's drag is read afresh at every step.
void Rigidbody::SetDrag(float d) {
  Land();
  drag_ = d;
}
void Rigidbody::SetAngularDrag(float d) {
  Land();
  angularDrag_ = d;
}
// The limit is applied in WriteBack, which a flying body doesn't pass through; landing puts it
// back among the stepped bodies, where a lower limit takes hold.
void Rigidbody::SetMaxAngularVelocity(float w) {
  Land();
  maxAngularVelocity_ = w;
}

namespace {
// Null means the simulation holds no velocity for this body, and callers fall back to the
// component's own value. The impl is passed in because this free function has no access to the
// world's private member.
const detail::Body* LiveBody(const std::shared_ptr<PhysicsWorld>& w, int slot, detail::PhysicsImpl* impl) {
  if (!w || slot < 0) return nullptr;
  const detail::Body& b = impl->bodies[static_cast<size_t>(slot)];
  return b.inWorld && b.dynamic && (b.free || b.rb) ? &b : nullptr;
}
}  // namespace

// A value set since the last step wins over the simulated one. Pending forces don't show here
// until a step has applied them.
Vector3 Rigidbody::velocity() const {
  if (velocitySet_ || !world_) return velocity_;
  const detail::Body* b = LiveBody(world_, slot_, world_->impl_.get());
  if (!b) return velocity_;
  return detail::FromBt(b->free ? world_->impl_->VelocityOf(*b) : b->rb->getLinearVelocity());
}
// The next step writes this value first and adds the pending pushes on top, whichever was called
// first.
void Rigidbody::SetVelocity(Vector3 v) {
  Land();
  velocity_ = v;
  velocitySet_ = true;
}
Vector3 Rigidbody::angularVelocity() const {
  if (angularVelocitySet_ || !world_) return angularVelocity_;
  const detail::Body* b = LiveBody(world_, slot_, world_->impl_.get());
  if (!b) return angularVelocity_;
  return detail::FromBt(b->free ? world_->impl_->AngularVelocityOf(*b) : b->rb->getAngularVelocity());
}
void Rigidbody::SetAngularVelocity(Vector3 w) {
  Land();
  angularVelocity_ = w;
  angularVelocitySet_ = true;
}

void Rigidbody::Pushed() {
  if (world_ && slot_ >= 0) {
    detail::PhysicsImpl& im = *world_->impl_;
    const detail::Body& b = im.bodies[static_cast<size_t>(slot_)];
    // Forces given to a kinematic body before the last step were dropped by it.
    if (b.inWorld && !b.dynamic) im.DropStalePushes(*this);
    Land();
    pendingStep_ = im.steps;
  }
  // Without this flag TakePushes would skip the pending sums and StartFlight could begin a flight
  // over them.
  pushed_ = true;
}

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
  Pushed();
  switch (mode) {
    case ForceMode::Force:
      pendingImpulse_ += f * Engine::kFixedDeltaTime;
      break;
    case ForceMode::Acceleration:
      pendingVelocity_ += f * Engine::kFixedDeltaTime;
      break;
    case ForceMode::Impulse:
      pendingImpulse_ += f;
      break;
    case ForceMode::VelocityChange:
      pendingVelocity_ += f;
      break;
  }
}

// The impulse sum goes through the body's inertia at the step; the velocity sum is added as it is.
void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
  Pushed();
  switch (mode) {
    case ForceMode::Force:
      pendingAngularImpulse_ += t * Engine::kFixedDeltaTime;
      break;
    case ForceMode::Acceleration:
      pendingAngularVelocity_ += t * Engine::kFixedDeltaTime;
      break;
    case ForceMode::Impulse:
      pendingAngularImpulse_ += t;
      break;
    case ForceMode::VelocityChange:
      pendingAngularVelocity_ += t;
      break;
  }
}

bool Rigidbody::IsInWorld() const {
  if (!world_ || slot_ < 0) return false;
  // Syncs first, so an enable or disable still waiting in the dirty list is counted.
  world_->Sync();
  return world_->impl_->bodies[static_cast<size_t>(slot_)].inWorld;
}

}  // namespace ringfall::platform
