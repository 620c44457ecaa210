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
int PhysicsWorld::FlightCount() const { return static_cast<int>(impl_->flights.size()); }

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
  b.transform = static_cast<const Component*>(owner)->transform();
  b.isRigidbody = isRigidbody;
  b.used = true;
  b.colliderKnown = false;
  b.lastPushed = -2;
  b.pushedInARow = false;
  return slot;
}

void PhysicsWorld::Release(int slot) {
  auto& im = *impl_;
  detail::Body& b = im.bodies[static_cast<size_t>(slot)];
  im.Leave(b);
  b.rb.reset();
  b.used = false;
  b.owner = {};
  b.transform = nullptr;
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
  // Flights are worked out in steps of one length.
  if (dt != im.flightDt) im.LandAll();
  // Bullet's bodies first; the free ones are pushed and moved after the step, in
  // one pass, or fly. While Bullet holds nothing but static colliders (the game's
  // stage, whenever the ball is whole) its step would move nothing and meet
  // nothing: it is left out, and the colliders are put where their transforms
  // are by the first step that has a body to move.
  if (im.bulletRigidbodies > 0) {
    im.PrepareBulletBodies();
    im.world.stepSimulation(dt, 0);
  }
  ++im.steps;
  im.MoveFreeBodies(dt);
  im.WriteBack(dt);
  im.FlyFreeBodies();
}

// ---- the parts of a step ----

namespace detail {

namespace {
// Damping keeps (1 - damping)^dt of a velocity: the pieces of a ring share their
// damping, so the power is worked out again only when the damping changes.
struct DampingPower {
  btScalar damping = -1, kept = 1;
  btScalar KeptOver(btScalar d, float dt) {
    if (d != damping) {
      damping = d;
      kept = btPow(btScalar(1) - damping, dt);
    }
    return kept;
  }
};
}  // namespace

void PhysicsImpl::PrepareBulletBodies() {
  ObjectTable& table = CurrentTable();
  parentPoses.NewPass();
  for (int slot : moving) {
    Body& b = bodies[static_cast<size_t>(slot)];
    if (b.free) continue;
    auto* owner = static_cast<Component*>(table.Get(b.owner));
    if (!owner) continue;
    if (!b.dynamic) {
      // Kinematic and static bodies follow their transform; shapeless ones touch nothing.
      if (b.solid) b.rb->setWorldTransform(parentPoses.WorldPoseOf(b.transform));
      if (b.isRigidbody) static_cast<Rigidbody*>(owner)->ClearPushes();
      continue;
    }
    GiveToBullet(*static_cast<Rigidbody*>(owner), *b.rb);
  }
}

void PhysicsImpl::GiveToBullet(Rigidbody& body, btRigidBody& rb) {
  if (body.velocitySet_) rb.setLinearVelocity(ToBt(body.velocity_));
  if (body.angularVelocitySet_) rb.setAngularVelocity(ToBt(body.angularVelocity_));
  const Vector3 dv = body.pendingImpulse_ / std::max(body.mass(), 1e-7f) + body.pendingVelocity_;
  if (dv.SqrMagnitude() > 0 || body.pendingAngularImpulse_.SqrMagnitude() > 0 ||
      body.pendingAngularVelocity_.SqrMagnitude() > 0) {
    rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(dv));
    rb.applyTorqueImpulse(ToBt(body.pendingAngularImpulse_));
    rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(body.pendingAngularVelocity_));
    rb.activate(true);
  }
  rb.setDamping(body.drag(), body.angularDrag());
  body.velocitySet_ = body.angularVelocitySet_ = false;
  body.ClearPushes();
}

void PhysicsImpl::MoveFreeBodies(float dt) {
  ObjectTable& table = CurrentTable();
  const btVector3 g = world.getGravity();
  DampingPower linear, angular;
  // Passes over the dynamic bodies, each in the order of the list: their speeds and
  // places, the half turns of the free ones, their rotations, then (WriteBack) the
  // transforms. A turn is a long chain (a sine, a division, a root and a division
  // more): in passes of their own the turns of many bodies are worked on at once
  // instead of one after another.
  std::vector<Moved>& moved = movedScratch;
  moved.clear();
  for (int slot : moving) {
    Body& b = bodies[static_cast<size_t>(slot)];
    if (!b.dynamic) continue;
    auto* body = static_cast<Rigidbody*>(table.Get(b.owner));
    if (!body) continue;
    Moved& d = moved.emplace_back(Moved{&b, body, 0, {}});
    if (!b.free) continue;
    // The steps Bullet takes for a body without contacts: damping, gravity, then
    // the move (the turn by the exponential map, in the next passes), on the body's own values.
    Body::Motion& m = b.motion;
    // A body pushed step after step (a thrust) is stepped, not flown: each push
    // would end a flight begun the step before.
    if (body->pushed_ || body->velocitySet_ || body->angularVelocitySet_) {
      b.pushedInARow = b.lastPushed == steps - 1;
      b.lastPushed = steps;
    } else {
      b.pushedInARow = false;
    }
    TakePushes(*body, m);
    m.linearDamping = btClamped(btScalar(body->drag()), btScalar(0), btScalar(1));
    m.angularDamping = btClamped(btScalar(body->angularDrag()), btScalar(0), btScalar(1));
    m.velocity *= linear.KeptOver(m.linearDamping, dt);
    m.angularVelocity *= angular.KeptOver(m.angularDamping, dt);
    if (b.gravity) m.velocity += g * dt;
    m.position += m.velocity * dt;
    d.speed = m.angularVelocity.length();
  }
  for (Moved& d : moved)
    if (d.b->free) d.half = HalfTurnOf(d.b->motion.angularVelocity, d.speed, dt);
  for (Moved& d : moved) {
    Body::Motion& m = d.b->motion;
    if (d.b->free) m.rotation = TurnedBy(m.rotation, m.angularVelocity, d.half);
  }
}

void PhysicsImpl::TakePushes(Rigidbody& body, Body::Motion& m) {
  if (body.velocitySet_) m.velocity = ToBt(body.velocity_);
  if (body.angularVelocitySet_) m.angularVelocity = ToBt(body.angularVelocity_);
  body.velocitySet_ = body.angularVelocitySet_ = false;
  if (!body.pushed_) return;
  const Vector3 dv = body.pendingImpulse_ / std::max(body.mass(), 1e-7f) + body.pendingVelocity_;
  m.velocity += ToBt(dv);
  // A torque turns the body through its inertia about its axes as they lie now.
  const btMatrix3x3 basis(m.rotation);
  const btMatrix3x3 invInertiaWorld = basis.scaled(m.invInertia) * basis.transpose();
  m.angularVelocity += invInertiaWorld * ToBt(body.pendingAngularImpulse_);
  m.angularVelocity += ToBt(body.pendingAngularVelocity_);
  body.ClearPushes();
}

void PhysicsImpl::WriteBack(float dt) {
  parentPoses.NewPass();
  const btVector3 g = world.getGravity();
  for (const Moved& d : movedScratch) {
    Body& b = *d.b;
    Rigidbody& body = *d.body;
    btVector3 position, w;
    btQuaternion rotation;
    btScalar len;
    if (b.free) {
      position = b.motion.position;
      rotation = b.motion.rotation;
      w = b.motion.angularVelocity;
      len = d.speed;
    } else {
      const btTransform& t = b.rb->getWorldTransform();
      position = t.getOrigin();
      rotation = t.getRotation();
      w = b.rb->getAngularVelocity();
      len = w.length();
    }
    if (len > body.maxAngularVelocity() && len > 0) {
      const btVector3 slower = w * (body.maxAngularVelocity() / len);
      if (b.free)
        b.motion.angularVelocity = slower;
      else
        b.rb->setAngularVelocity(slower);
    }
    // A free body that nothing pushes any more flies on, placed where it is seen (FlyFreeBodies).
    if (b.free && StartFlight(b, body, dt, g)) continue;
    parentPoses.PlaceAt(b.transform, FromBt(position),
                        Quaternion(rotation.x(), rotation.y(), rotation.z(), rotation.w()));
  }
}

}  // namespace detail

}  // namespace ringfall::platform
