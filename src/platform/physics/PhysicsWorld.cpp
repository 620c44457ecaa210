// The physics world: one per run, stepped at every fixed step, its bodies synced
// from their components and written back to their transforms.
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Engine.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace ringfall::platform {

// ---- world ----

namespace {
struct Registry {
  uint64_t runId = 0;
  std::weak_ptr<PhysicsWorld> world;
};
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<detail::PhysicsImpl>()) {}

std::shared_ptr<PhysicsWorld> PhysicsWorld::Acquire() {
  Engine& e = Engine::Current();
  Registry& r = registry();
  if (r.runId == e.RunId())
    if (auto w = r.world.lock()) return w;
  std::shared_ptr<PhysicsWorld> w(new PhysicsWorld());
  w->engine_ = &e;
  w->runId_ = e.RunId();
  std::weak_ptr<PhysicsWorld> weak = w;
  w->hookId_ = e.AddFixedStepHook([weak](float dt) {
    if (auto live = weak.lock()) live->Step(dt);
  });
  r.runId = e.RunId();
  r.world = w;
  return w;
}

PhysicsWorld* PhysicsWorld::Current() {
  if (!Engine::HasCurrent()) return nullptr;
  Registry& r = registry();
  if (r.runId != Engine::Current().RunId()) return nullptr;
  return r.world.lock().get();  // still owned by the bodies
}

PhysicsWorld::~PhysicsWorld() {
  if (Engine::HasCurrent() && &Engine::Current() == engine_ && engine_->RunId() == runId_) engine_->RemoveHook(hookId_);
}

Vector3 PhysicsWorld::gravity() const { return detail::FromBt(impl_->world.getGravity()); }
void PhysicsWorld::SetGravity(Vector3 g) {
  impl_->world.setGravity(detail::ToBt(g));
  for (auto& b : impl_->bodies)
    if (b.used) MarkDirty(static_cast<int>(&b - impl_->bodies.data()));
}

void PhysicsWorld::Sync() { impl_->SyncAll(); }

int PhysicsWorld::BodyCount() {
  Sync();
  return static_cast<int>(impl_->active.size());
}
int PhysicsWorld::ShapeCount() const { return static_cast<int>(impl_->shapes.size()); }
int PhysicsWorld::StepCount() const { return impl_->steps; }

int PhysicsWorld::Register(const Object* owner, bool isRigidbody) {
  auto& im = *impl_;
  int slot;
  if (!im.freeSlots.empty()) {
    slot = im.freeSlots.back();
    im.freeSlots.pop_back();
  } else {
    slot = static_cast<int>(im.bodies.size());
    im.bodies.emplace_back();
  }
  detail::Body& b = im.bodies[static_cast<size_t>(slot)];
  b.owner = owner->Handle();
  b.isRigidbody = isRigidbody;
  b.used = true;
  return slot;
}

void PhysicsWorld::Release(int slot) {
  auto& im = *impl_;
  detail::Body& b = im.bodies[static_cast<size_t>(slot)];
  im.Leave(b);
  b.rb.reset();
  b.used = false;
  b.owner = {};
  b.dirty = false;
  std::erase(im.dirty, slot);
  im.freeSlots.push_back(slot);
}

void PhysicsWorld::MarkDirty(int slot) {
  detail::Body& b = impl_->bodies[static_cast<size_t>(slot)];
  if (b.dirty || !b.used) return;
  b.dirty = true;
  impl_->dirty.push_back(slot);
}

void PhysicsWorld::Step(float dt) {
  auto& im = *impl_;
  im.SyncAll();
  auto* table = &detail::CurrentTable();
  detail::ParentPoses& poses = im.parentPoses;
  poses.Clear();
  for (int slot : im.active) {
    detail::Body& b = im.bodies[static_cast<size_t>(slot)];
    btRigidBody* rb = b.rb.get();
    auto* owner = static_cast<Component*>(table->Get(b.owner));
    if (!owner) continue;
    if (!b.dynamic) {
      // Kinematic and static bodies follow their transform; shapeless ones touch nothing.
      if (b.solid) rb->setWorldTransform(poses.WorldPoseOf(owner->transform()));
      if (b.isRigidbody) {
        auto* body = static_cast<Rigidbody*>(owner);
        body->pendingImpulse_ = body->pendingVelocity_ = {};
        body->pendingAngularImpulse_ = body->pendingAngularVelocity_ = {};
      }
      continue;
    }
    auto* body = static_cast<Rigidbody*>(owner);
    if (body->velocitySet_) rb->setLinearVelocity(detail::ToBt(body->velocity_));
    if (body->angularVelocitySet_) rb->setAngularVelocity(detail::ToBt(body->angularVelocity_));
    body->velocitySet_ = body->angularVelocitySet_ = false;
    Vector3 dv = body->pendingImpulse_ / std::max(body->mass(), 1e-7f) + body->pendingVelocity_;
    bool push = dv.SqrMagnitude() > 0 || body->pendingAngularImpulse_.SqrMagnitude() > 0 ||
                body->pendingAngularVelocity_.SqrMagnitude() > 0;
    if (push) {
      rb->setLinearVelocity(rb->getLinearVelocity() + detail::ToBt(dv));
      rb->applyTorqueImpulse(detail::ToBt(body->pendingAngularImpulse_));
      rb->setAngularVelocity(rb->getAngularVelocity() + detail::ToBt(body->pendingAngularVelocity_));
      rb->activate(true);
    }
    body->pendingImpulse_ = body->pendingVelocity_ = {};
    body->pendingAngularImpulse_ = body->pendingAngularVelocity_ = {};
    rb->setDamping(body->drag, body->angularDrag);
  }
  im.world.stepSimulation(dt, 0);
  const btVector3 g = im.world.getGravity();
  // Damping keeps (1 - damping)^dt of a velocity: the pieces of a ring share their
  // damping, so the powers are worked out once for all of them (the same values).
  btScalar lastLinear = -1, lastAngular = -1, keepLinear = 1, keepAngular = 1;
  for (int slot : im.active) {
    detail::Body& b = im.bodies[static_cast<size_t>(slot)];
    if (!b.dynamic || b.inBullet) continue;
    // The same steps as Bullet's for a body without contacts: damping, gravity, then move.
    btRigidBody* rb = b.rb.get();
    if (rb->getLinearDamping() != lastLinear) {
      lastLinear = rb->getLinearDamping();
      keepLinear = btPow(btScalar(1) - lastLinear, dt);
    }
    if (rb->getAngularDamping() != lastAngular) {
      lastAngular = rb->getAngularDamping();
      keepAngular = btPow(btScalar(1) - lastAngular, dt);
    }
    rb->setLinearVelocity(rb->getLinearVelocity() * keepLinear);
    rb->setAngularVelocity(rb->getAngularVelocity() * keepAngular);
    if (b.gravity) rb->setLinearVelocity(rb->getLinearVelocity() + g * dt);
    btTransform next;
    btTransformUtil::integrateTransform(rb->getWorldTransform(), rb->getLinearVelocity(), rb->getAngularVelocity(), dt,
                                        next);
    rb->setWorldTransform(next);
    rb->updateInertiaTensor();
  }
  ++im.steps;
  poses.Clear();  // the write-back below starts from the transforms as they are now
  for (int slot : im.active) {
    detail::Body& b = im.bodies[static_cast<size_t>(slot)];
    if (!b.dynamic) continue;
    auto* body = static_cast<Rigidbody*>(table->Get(b.owner));
    if (!body) continue;
    btRigidBody* rb = b.rb.get();
    btVector3 w = rb->getAngularVelocity();
    float len = w.length();
    if (len > body->maxAngularVelocity && len > 0) rb->setAngularVelocity(w * (body->maxAngularVelocity / len));
    const btTransform& t = rb->getWorldTransform();
    btQuaternion q = t.getRotation();
    poses.PlaceAt(body->transform(), detail::FromBt(t.getOrigin()), Quaternion(q.x(), q.y(), q.z(), q.w()));
  }
  poses.Clear();
}

}  // namespace ringfall::platform
