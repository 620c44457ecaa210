#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"

namespace ringfall::platform {

namespace detail {

namespace {
// Collision filter groups: dynamic bodies meet everything, kinematic and static
// ones meet only dynamic ones; a body with collisions off meets nothing.
constexpr int kDynamicGroup = 1;
constexpr int kStaticGroup = 2;
constexpr int kAll = -1;

struct ShapeKey {
  uint64_t mesh;
  uint32_t version;
  int32_t sx, sy, sz;  // scale in 1/10000
  bool operator==(const ShapeKey&) const = default;
};
struct ShapeKeyHash {
  size_t operator()(const ShapeKey& k) const {
    size_t h = std::hash<uint64_t>()(k.mesh) ^ (static_cast<size_t>(k.version) << 1);
    h = h * 1000003u ^ static_cast<size_t>(k.sx);
    h = h * 1000003u ^ static_cast<size_t>(k.sy);
    return h * 1000003u ^ static_cast<size_t>(k.sz);
  }
};

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// `q` turned by the angular velocity `w` for `dt` seconds: Bullet's exponential
// map (btTransformUtil::integrateTransform), on the quaternion itself.
btQuaternion Turned(const btQuaternion& q, const btVector3& w, btScalar dt) {
  constexpr btScalar kMaxTurn = btScalar(0.5) * SIMD_HALF_PI;  // per step
  const btScalar angle2 = w.length2();
  btScalar angle = angle2 > SIMD_EPSILON ? btSqrt(angle2) : btScalar(0);
  if (angle * dt > kMaxTurn) angle = kMaxTurn / dt;
  const btVector3 axis = angle < btScalar(0.001)
                             ? w * (btScalar(0.5) * dt - (dt * dt * dt) * btScalar(0.020833333333) * angle * angle)
                             : w * (btSin(btScalar(0.5) * angle * dt) / angle);
  btQuaternion turned = btQuaternion(axis.x(), axis.y(), axis.z(), btCos(angle * dt * btScalar(0.5))) * q;
  turned.safeNormalize();
  return turned;
}

btTransform PoseOf(const Transform* t) {
  Quaternion q = t->rotation().Normalized();
  return btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(t->position()));
}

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
}  // namespace

struct Body {
  ObjectHandle owner;
  bool isRigidbody = true;
  bool used = false;
  bool dirty = false;
  bool inWorld = false;   // takes part in the simulation
  bool inBullet = false;  // handed to Bullet: a kinematic body without a shape touches nothing and is not
  bool dynamic = false;
  bool gravity = true;
  bool solid = false;  // has a real shape
  // A moving body without a shape touches nothing: it moves on a plain integration
  // of its own (the broken pieces of every ring are such bodies) and has no Bullet object.
  bool free = false;
  struct Motion {
    btVector3 position{0, 0, 0}, velocity{0, 0, 0}, angularVelocity{0, 0, 0};
    btQuaternion rotation = btQuaternion::getIdentity();
    btVector3 invInertia{1, 1, 1};  // about the body's own axes, for torques
    btScalar linearDamping = 0, angularDamping = 0;
  } motion;
  std::unique_ptr<btRigidBody> rb;
  int active = -1;  // index in PhysicsImpl::active
};

struct PhysicsImpl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btEmptyShape empty;
  std::vector<Body> bodies;
  std::vector<int> freeSlots;
  std::vector<int> dirty;
  std::vector<int> active;
  std::unordered_map<ShapeKey, std::unique_ptr<btConvexHullShape>, ShapeKeyHash> shapes;
  ParentPoses parentPoses;
  int steps = 0;

  PhysicsImpl() { world.setGravity(btVector3(0, -9.81f, 0)); }
  ~PhysicsImpl() {
    for (Body& b : bodies)
      if (b.rb && b.inBullet) world.removeRigidBody(b.rb.get());
  }

  btCollisionShape* HullFor(const std::shared_ptr<Mesh>& mesh, Vector3 scale) {
    if (!mesh || mesh->vertices().empty()) return &empty;
    auto q = [](float v) { return static_cast<int32_t>(std::lround(v * 10000.f)); };
    ShapeKey key{mesh->Id(), mesh->Version(), q(scale.x), q(scale.y), q(scale.z)};
    auto it = shapes.find(key);
    if (it != shapes.end()) return it->second.get();
    auto hull = std::make_unique<btConvexHullShape>();
    for (const Vector3& v : mesh->vertices()) hull->addPoint(ToBt(Vector3::Scale(v, scale)), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    hull->setMargin(0.01f);
    btConvexHullShape* raw = hull.get();
    shapes.emplace(key, std::move(hull));
    return raw;
  }

  void Leave(Body& b) {
    if (b.inBullet) {
      world.removeRigidBody(b.rb.get());
      b.inBullet = false;
    }
    b.inWorld = false;
    b.free = false;
    if (b.active >= 0) {
      int last = active.back();
      active[static_cast<size_t>(b.active)] = last;
      bodies[static_cast<size_t>(last)].active = b.active;
      active.pop_back();
      b.active = -1;
    }
  }

  void Enter(Body& b, int slot, bool bullet, int group = 0, int mask = 0) {
    if (bullet) {
      world.addRigidBody(b.rb.get(), group, mask);
      b.inBullet = true;
    }
    b.inWorld = true;
    if (b.active < 0) {
      b.active = static_cast<int>(active.size());
      active.push_back(slot);
    }
  }

  static MeshCollider* ColliderOf(const GameObject* go) {
    for (MeshCollider* c : go->GetComponents<MeshCollider>())
      if (c->IsActiveAndEnabled()) return c;
    return nullptr;
  }

  // Inertia of a body without a shape: a box the size of its mesh, about the object's origin.
  static btVector3 BoxInertia(const GameObject* go, float mass) {
    auto* f = go->GetComponent<MeshFilter>();
    if (!f || !f->sharedMesh() || f->sharedMesh()->vertices().empty()) return btVector3(mass, mass, mass);
    Vector3 s = go->transform()->lossyScale();
    const Bounds& bb = f->sharedMesh()->bounds();
    Vector3 c = Vector3::Scale(bb.center, s), l = Vector3::Scale(bb.size(), s);
    float k = mass / 12.f;
    return btVector3(k * (l.y * l.y + l.z * l.z) + mass * (c.y * c.y + c.z * c.z),
                     k * (l.x * l.x + l.z * l.z) + mass * (c.x * c.x + c.z * c.z),
                     k * (l.x * l.x + l.y * l.y) + mass * (c.x * c.x + c.y * c.y));
  }

  void SyncBody(int slot) {
    Body& b = bodies[static_cast<size_t>(slot)];
    b.dirty = false;
    if (!b.used) return;
    auto* owner = static_cast<Component*>(CurrentTable().Get(b.owner));
    if (!owner) {
      Leave(b);
      return;
    }
    GameObject* go = owner->gameObject();
    bool want = false, dynamic = false, detect = true, gravity = true;
    float mass = 0.f;
    btCollisionShape* shape = &empty;
    if (b.isRigidbody) {
      auto* body = static_cast<Rigidbody*>(owner);
      want = body->IsActiveAndEnabled();
      dynamic = !body->isKinematic();
      detect = body->detectCollisions();
      gravity = body->useGravity();
      mass = body->mass() > 0 ? body->mass() : 1e-7f;
      if (want)
        if (MeshCollider* c = ColliderOf(go)) shape = HullFor(c->EffectiveMesh(), go->transform()->lossyScale());
    } else {
      auto* c = static_cast<MeshCollider*>(owner);
      want = c->IsActiveAndEnabled() && !go->GetComponent<Rigidbody>();
      if (want) shape = HullFor(c->EffectiveMesh(), go->transform()->lossyScale());
    }
    if (!want) {
      Leave(b);
      return;
    }
    // A body that goes on moving keeps its place and speed, wherever it was simulated.
    const bool wasFree = b.inWorld && b.free;
    const bool keepPose = dynamic && b.inWorld && b.dynamic && (wasFree || b.rb);
    if (b.inBullet) world.removeRigidBody(b.rb.get());
    b.inBullet = false;
    b.solid = shape != &empty;
    if (!dynamic && !b.solid) {
      // Nothing can touch it and nothing moves it: no Bullet object is needed.
      b.dynamic = b.free = false;
      Enter(b, slot, false);
      return;
    }
    Body::Motion& m = b.motion;
    if (dynamic && !b.solid) {
      if (!keepPose) {
        const btTransform pose = PoseOf(go->transform());
        m.position = pose.getOrigin();
        m.rotation = pose.getRotation();
        m.velocity = m.angularVelocity = btVector3(0, 0, 0);
      } else if (!wasFree) {
        const btTransform& pose = b.rb->getWorldTransform();
        m.position = pose.getOrigin();
        m.rotation = pose.getRotation();
        m.velocity = b.rb->getLinearVelocity();
        m.angularVelocity = b.rb->getAngularVelocity();
      }
      const btVector3 inertia = BoxInertia(go, mass);
      m.invInertia = btVector3(inertia.x() != 0 ? 1 / inertia.x() : 0, inertia.y() != 0 ? 1 / inertia.y() : 0,
                               inertia.z() != 0 ? 1 / inertia.z() : 0);
      b.dynamic = b.free = true;
      b.gravity = gravity;
      Enter(b, slot, false);
      return;
    }
    btTransform pose = !keepPose ? PoseOf(go->transform())
                       : wasFree ? btTransform(m.rotation, m.position)
                                 : b.rb->getWorldTransform();
    if (!b.rb) {
      btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, shape, btVector3(0, 0, 0));
      info.m_startWorldTransform = pose;
      b.rb = std::make_unique<btRigidBody>(info);
    }
    btRigidBody* rb = b.rb.get();
    rb->setCollisionShape(shape);
    int flags =
        rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    // From here on the body has a shape: it is Bullet's.
    const bool touches = detect;
    int group = touches ? kDynamicGroup : 0, mask = touches ? kAll : 0;
    if (dynamic) {
      btVector3 inertia(0, 0, 0);
      shape->calculateLocalInertia(mass, inertia);
      rb->setCollisionFlags(flags);
      rb->setMassProps(mass, inertia);
      if (gravity)
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      else
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      rb->forceActivationState(ACTIVE_TAG);
      rb->setDeactivationTime(0);
      if (!keepPose) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
      } else if (wasFree) {
        rb->setLinearVelocity(m.velocity);
        rb->setAngularVelocity(m.angularVelocity);
      }
    } else {
      rb->setCollisionFlags(
          flags | (b.isRigidbody ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
      rb->setMassProps(0.f, btVector3(0, 0, 0));
      rb->setLinearVelocity(btVector3(0, 0, 0));
      rb->setAngularVelocity(btVector3(0, 0, 0));
      rb->forceActivationState(DISABLE_DEACTIVATION);
      if (touches) group = kStaticGroup, mask = kAll ^ kStaticGroup;
    }
    rb->updateInertiaTensor();
    rb->setWorldTransform(pose);
    rb->setInterpolationWorldTransform(pose);
    b.dynamic = dynamic;
    b.free = false;
    b.gravity = gravity;
    Enter(b, slot, true, group, mask);
    if (dynamic && gravity) rb->setGravity(world.getGravity());
    if (dynamic && !gravity) rb->setGravity(btVector3(0, 0, 0));
  }

  void SyncAll() {
    if (dirty.empty()) return;
    std::vector<int> now;
    now.swap(dirty);
    for (int s : now) SyncBody(s);
  }
};

}  // namespace detail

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
    Vector3 dv = body->pendingImpulse_ / std::max(body->mass(), 1e-7f) + body->pendingVelocity_;
    bool push = dv.SqrMagnitude() > 0 || body->pendingAngularImpulse_.SqrMagnitude() > 0 ||
                body->pendingAngularVelocity_.SqrMagnitude() > 0;
    if (b.free) {
      detail::Body::Motion& m = b.motion;
      if (body->velocitySet_) m.velocity = detail::ToBt(body->velocity_);
      if (body->angularVelocitySet_) m.angularVelocity = detail::ToBt(body->angularVelocity_);
      if (push) {
        m.velocity = m.velocity + detail::ToBt(dv);
        // A torque turns the body through its inertia about its axes as they lie now.
        const btMatrix3x3 basis(m.rotation);
        const btMatrix3x3 invInertiaWorld = basis.scaled(m.invInertia) * basis.transpose();
        m.angularVelocity += invInertiaWorld * detail::ToBt(body->pendingAngularImpulse_);
        m.angularVelocity = m.angularVelocity + detail::ToBt(body->pendingAngularVelocity_);
      }
      m.linearDamping = btClamped(btScalar(body->drag), btScalar(0), btScalar(1));
      m.angularDamping = btClamped(btScalar(body->angularDrag), btScalar(0), btScalar(1));
    } else {
      if (body->velocitySet_) rb->setLinearVelocity(detail::ToBt(body->velocity_));
      if (body->angularVelocitySet_) rb->setAngularVelocity(detail::ToBt(body->angularVelocity_));
      if (push) {
        rb->setLinearVelocity(rb->getLinearVelocity() + detail::ToBt(dv));
        rb->applyTorqueImpulse(detail::ToBt(body->pendingAngularImpulse_));
        rb->setAngularVelocity(rb->getAngularVelocity() + detail::ToBt(body->pendingAngularVelocity_));
        rb->activate(true);
      }
      rb->setDamping(body->drag, body->angularDrag);
    }
    body->velocitySet_ = body->angularVelocitySet_ = false;
    body->pendingImpulse_ = body->pendingVelocity_ = {};
    body->pendingAngularImpulse_ = body->pendingAngularVelocity_ = {};
  }
  im.world.stepSimulation(dt, 0);
  ++im.steps;
  const btVector3 g = im.world.getGravity();
  // Damping keeps (1 - damping)^dt of a velocity: the pieces of a ring share their
  // damping, so the powers are worked out once for all of them.
  btScalar lastLinear = -1, lastAngular = -1, keepLinear = 1, keepAngular = 1;
  poses.Clear();  // the write-back below starts from the transforms as they are now
  for (int slot : im.active) {
    detail::Body& b = im.bodies[static_cast<size_t>(slot)];
    if (!b.dynamic) continue;
    auto* body = static_cast<Rigidbody*>(table->Get(b.owner));
    if (!body) continue;
    btVector3 position;
    btQuaternion rotation;
    btVector3* w;
    if (b.free) {
      // The steps Bullet takes for a body without contacts: damping, gravity, then
      // the move (the turn by the exponential map), on the body's own values.
      detail::Body::Motion& m = b.motion;
      if (m.linearDamping != lastLinear) {
        lastLinear = m.linearDamping;
        keepLinear = btPow(btScalar(1) - lastLinear, dt);
      }
      if (m.angularDamping != lastAngular) {
        lastAngular = m.angularDamping;
        keepAngular = btPow(btScalar(1) - lastAngular, dt);
      }
      m.velocity *= keepLinear;
      m.angularVelocity *= keepAngular;
      if (b.gravity) m.velocity += g * dt;
      m.position += m.velocity * dt;
      m.rotation = detail::Turned(m.rotation, m.angularVelocity, dt);
      position = m.position;
      rotation = m.rotation;
      w = &m.angularVelocity;
    } else {
      btRigidBody* rb = b.rb.get();
      const btTransform& t = rb->getWorldTransform();
      position = t.getOrigin();
      rotation = t.getRotation();
      w = &const_cast<btVector3&>(rb->getAngularVelocity());
    }
    const float len = w->length();
    if (len > body->maxAngularVelocity && len > 0) {
      const btVector3 slower = *w * (body->maxAngularVelocity / len);
      if (b.free)
        *w = slower;
      else
        b.rb->setAngularVelocity(slower);
    }
    poses.PlaceAt(body->transform(), detail::FromBt(position),
                  Quaternion(rotation.x(), rotation.y(), rotation.z(), rotation.w()));
  }
  poses.Clear();
}

// ---- Rigidbody ----

Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      drag(o.drag),
      angularDrag(o.angularDrag),
      maxAngularVelocity(o.maxAngularVelocity),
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

void Rigidbody::Touch() {
  if (world_ && slot_ >= 0) world_->MarkDirty(slot_);
}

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

namespace {
const detail::Body* LiveBody(const std::shared_ptr<PhysicsWorld>& w, int slot, detail::PhysicsImpl* impl) {
  if (!w || slot < 0) return nullptr;
  const detail::Body& b = impl->bodies[static_cast<size_t>(slot)];
  return b.inWorld && b.dynamic && (b.free || b.rb) ? &b : nullptr;
}
}  // namespace

Vector3 Rigidbody::velocity() const {
  if (velocitySet_ || !world_) return velocity_;
  const detail::Body* b = LiveBody(world_, slot_, world_->impl_.get());
  if (!b) return velocity_;
  return detail::FromBt(b->free ? b->motion.velocity : b->rb->getLinearVelocity());
}
void Rigidbody::SetVelocity(Vector3 v) {
  velocity_ = v;
  velocitySet_ = true;
}
Vector3 Rigidbody::angularVelocity() const {
  if (angularVelocitySet_ || !world_) return angularVelocity_;
  const detail::Body* b = LiveBody(world_, slot_, world_->impl_.get());
  if (!b) return angularVelocity_;
  return detail::FromBt(b->free ? b->motion.angularVelocity : b->rb->getAngularVelocity());
}
void Rigidbody::SetAngularVelocity(Vector3 w) {
  angularVelocity_ = w;
  angularVelocitySet_ = true;
}

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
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

void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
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
  world_->Sync();
  return world_->impl_->bodies[static_cast<size_t>(slot_)].inWorld;
}

// ---- MeshCollider ----

MeshCollider::MeshCollider(const MeshCollider& o) : Behaviour(o), convex(o.convex), sharedMesh_(o.sharedMesh_) {}

MeshCollider::~MeshCollider() {
  if (world_ && slot_ >= 0) world_->Release(slot_);
  // The body that used this collider as its shape goes back to having none.
  if (gameObject() && !gameObject()->IsDestroyed())
    if (auto* rb = gameObject()->GetComponent<Rigidbody>()) rb->Touch();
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
  if (auto* rb = gameObject()->GetComponent<Rigidbody>()) rb->Touch();
  if (world_ && slot_ >= 0) world_->MarkDirty(slot_);
}

void MeshCollider::OnEnable() {
  if (!world_) world_ = PhysicsWorld::Acquire();
  if (slot_ < 0) slot_ = world_->Register(this, false);
  Touch();
}

void MeshCollider::OnDisable() { Touch(); }

}  // namespace ringfall::platform
