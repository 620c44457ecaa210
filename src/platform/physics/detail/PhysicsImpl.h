#pragma once
// The physics world's insides: its bodies, the convex hulls they share, and the
// Bullet world the solid ones are handed to.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/Flights.h"
#include "platform/physics/detail/ParentPoses.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"

namespace ringfall::platform::detail {

// Collision filter groups: dynamic bodies meet everything, kinematic and static
// ones meet only dynamic ones; a body with collisions off meets nothing.
inline constexpr int kDynamicGroup = 1;
inline constexpr int kStaticGroup = 2;
inline constexpr int kAll = -1;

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

struct Body {
  ObjectHandle owner;
  // The owner's transform, which lives as long as the owner: a step places the body
  // there without going through the component and its object.
  Transform* transform = nullptr;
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
  int moving = -1;  // index in PhysicsImpl::moving
  // Index in PhysicsImpl::flights: a free body in flight is worked out, not
  // stepped, and is not in `moving`; its motion holds its state as the flight began.
  int flight = -1;
  int lastPushed = -2;        // the step that last took a push or velocity for it
  bool pushedInARow = false;  // by the step before that too
  float reach = -1;           // of a body without a shape, see ReachOf
  // A rigid body's collider, the first of its object's that is active and
  // enabled, as last looked for; a collider that comes or goes says so
  // (Rigidbody::CollidersChanged).
  MeshCollider* collider = nullptr;
  bool colliderKnown = false;
};

// A dynamic body a step moves, its component, and what the step works out for it
// between its passes (see PhysicsImpl::MoveFreeBodies).
struct Moved {
  Body* b;
  Rigidbody* body;
  btScalar speed;  // |angular velocity| of a free body, before the turn
  HalfTurn half;
};

struct PhysicsImpl {
  // Bullet's pools start with room for thousands of contacts; the game meets a
  // few dozen at most (the ball's shards on the top ring). Past a pool's room
  // Bullet allocates from the heap, so small pools change nothing but the memory.
  static btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 64;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    return info;
  }
  btDefaultCollisionConfiguration config{SmallPools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btEmptyShape empty;
  std::vector<Body> bodies;
  std::vector<int> freeSlots;
  std::vector<int> dirty;
  std::vector<int> active;
  // The bodies a step has work for: the moving ones and those with a shape (which
  // follow their transform in Bullet). A kinematic body without a shape, such as
  // each of the tower's thousands of pieces, is in the world but costs a step nothing.
  std::vector<int> moving;
  std::unordered_map<ShapeKey, std::shared_ptr<btConvexHullShape>, ShapeKeyHash> shapes;
  ParentPoses parentPoses;
  std::vector<Moved> movedScratch;  // room kept from step to step
  int steps = 0;
  // Kinematic and dynamic bodies handed to Bullet: without any, Bullet holds only
  // static colliders, and its step would move nothing and meet nothing.
  int bulletRigidbodies = 0;
  // The free bodies in flight (see Flights.h), the damping series they share,
  // the step time they were worked out for, and the cameras that may see them.
  std::vector<Flight> flights;
  int oldestStart = 0;  // no flight started before it
  uint32_t paths = 0;   // made so far
  std::vector<std::unique_ptr<DampingSeries>> series;
  float flightDt = 0;
  Sight sight;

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
    std::shared_ptr<btConvexHullShape>& kept = KeptHulls()[key];
    if (!kept) {
      kept = std::make_shared<btConvexHullShape>();
      for (const Vector3& v : mesh->vertices()) kept->addPoint(ToBt(Vector3::Scale(v, scale)), false);
      kept->recalcLocalAabb();
      kept->optimizeConvexHull();
      kept->setMargin(0.01f);
    }
    btConvexHullShape* raw = kept.get();
    shapes.emplace(key, kept);
    TrimKeptHulls();
    return raw;
  }

  // The hulls made so far, for the worlds that come after this one: a mesh's
  // geometry (its id and version) and a scale make one hull, and the next
  // level's stage is the same mesh at the same scale. Hulls no world uses go
  // once there are many.
  static std::unordered_map<ShapeKey, std::shared_ptr<btConvexHullShape>, ShapeKeyHash>& KeptHulls() {
    static std::unordered_map<ShapeKey, std::shared_ptr<btConvexHullShape>, ShapeKeyHash> hulls;
    return hulls;
  }
  static void TrimKeptHulls() {
    constexpr size_t kKept = 16;
    auto& hulls = KeptHulls();
    if (hulls.size() > kKept) std::erase_if(hulls, [](const auto& h) { return h.second.use_count() == 1; });
  }

  void Leave(Body& b) {
    if (b.flight >= 0) EndFlight(b);
    if (b.inBullet) {
      world.removeRigidBody(b.rb.get());
      b.inBullet = false;
      if (b.isRigidbody) --bulletRigidbodies;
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
    SetMoving(b, -1, false);
  }

  void SetMoving(Body& b, int slot, bool on) {
    if (on && b.moving < 0) {
      b.moving = static_cast<int>(moving.size());
      moving.push_back(slot);
    } else if (!on && b.moving >= 0) {
      int last = moving.back();
      moving[static_cast<size_t>(b.moving)] = last;
      bodies[static_cast<size_t>(last)].moving = b.moving;
      moving.pop_back();
      b.moving = -1;
    }
  }

  void Enter(Body& b, int slot, bool bullet, int group = 0, int mask = 0) {
    if (bullet) {
      world.addRigidBody(b.rb.get(), group, mask);
      b.inBullet = true;
      if (b.isRigidbody) ++bulletRigidbodies;
    }
    b.inWorld = true;
    if (b.active < 0) {
      b.active = static_cast<int>(active.size());
      active.push_back(slot);
    }
    SetMoving(b, slot, b.dynamic || b.solid);
  }

  // A kinematic body ignores the forces it is given: a step drops them. Those of a
  // body that costs a step nothing are dropped here, when it changes, if a step
  // has passed since they were given.
  void DropStalePushes(Rigidbody& body) const {
    if (body.pendingStep_ < steps) body.ClearPushes();
  }

  static MeshCollider* ColliderOf(const GameObject* go) {
    // Nearly always none, or one: the list is only made for a second one.
    MeshCollider* first = go->GetComponent<MeshCollider>();
    if (!first) return nullptr;
    if (first->IsActiveAndEnabled()) return first;
    for (MeshCollider* c : go->GetComponents<MeshCollider>())
      if (c->IsActiveAndEnabled()) return c;
    return nullptr;
  }

  // Inertia of a body without a shape: a box the size of its mesh (at the
  // object's scale `s`), about the object's origin.
  static btVector3 BoxInertia(const MeshFilter* f, Vector3 s, float mass) {
    if (!f || !f->sharedMesh() || f->sharedMesh()->vertices().empty()) return btVector3(mass, mass, mass);
    const Bounds& bb = f->sharedMesh()->bounds();
    Vector3 c = Vector3::Scale(bb.center, s), l = Vector3::Scale(bb.size(), s);
    float k = mass / 12.f;
    return btVector3(k * (l.y * l.y + l.z * l.z) + mass * (c.y * c.y + c.z * c.z),
                     k * (l.x * l.x + l.z * l.z) + mass * (c.x * c.x + c.z * c.z),
                     k * (l.x * l.x + l.y * l.y) + mass * (c.x * c.x + c.y * c.y));
  }
  // How far from its origin a body without a shape may be seen: the corner of
  // its mesh's box farthest away, however it turns, with room for what may change
  // between the step that decides and the frames that draw it (see Flight::reach);
  // -1 when it has no mesh renderer to be seen by.
  static float ReachOf(const GameObject* go, const MeshFilter* f, Vector3 s);

  void SyncBody(int slot) {
    Body& b = bodies[static_cast<size_t>(slot)];
    b.dirty = false;
    if (!b.used) return;
    // Whatever changed is worked out from where the body is now.
    Land(b);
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
      if (want && !b.colliderKnown) {
        b.collider = ColliderOf(go);
        b.colliderKnown = true;
      }
      if (want && b.collider) shape = HullFor(b.collider->EffectiveMesh(), go->transform()->lossyScale());
    } else {
      auto* c = static_cast<MeshCollider*>(owner);
      want = c->IsActiveAndEnabled() && !go->GetComponent<Rigidbody>();
      if (want) shape = HullFor(c->EffectiveMesh(), go->transform()->lossyScale());
    }
    if (b.isRigidbody && b.inWorld && !b.dynamic) DropStalePushes(*static_cast<Rigidbody*>(owner));
    if (!want) {
      Leave(b);
      return;
    }
    // A body that goes on moving keeps its place and speed, wherever it was simulated.
    const bool wasFree = b.inWorld && b.free;
    const bool keepPose = dynamic && b.inWorld && b.dynamic && (wasFree || b.rb);
    if (b.inBullet) {
      world.removeRigidBody(b.rb.get());
      b.inBullet = false;
      if (b.isRigidbody) --bulletRigidbodies;
    }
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
      const auto* filter = go->GetComponent<MeshFilter>();
      const Vector3 scale = go->transform()->lossyScale();
      const btVector3 inertia = BoxInertia(filter, scale, mass);
      b.reach = ReachOf(go, filter, scale);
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

  // The parts of a step (PhysicsWorld::Step), around Bullet's own:
  // before it, Bullet's bodies take their transforms (kinematic and static ones) or
  // the velocities and pushes given since the last step (dynamic ones);
  void PrepareBulletBodies();
  static void GiveToBullet(Rigidbody& body, btRigidBody& rb);
  // after it, the free bodies are pushed and moved (and every dynamic body is listed
  // in movedScratch for the write back),
  void MoveFreeBodies(float dt);
  static void TakePushes(Rigidbody& body, Body::Motion& m);
  // and every dynamic body's pose is written back to its transform, its spin
  // capped, but for the free bodies that nothing pushes any more: they begin a
  // flight (Flights.cpp);
  void WriteBack(float dt);
  bool StartFlight(Body& b, const Rigidbody& body, float dt, const btVector3& g);
  // then the bodies in flight are placed where a camera may see them.
  void FlyFreeBodies();

  // A body in flight goes back to being stepped, from where it is now (when it
  // is pushed or changed); EndFlight drops the flight without a word.
  void Land(Body& b);
  void LandAll();
  void EndFlight(Body& b);
  // The velocities of a dynamic body without a shape, in flight or not.
  btVector3 VelocityOf(const Body& b) const;
  btVector3 AngularVelocityOf(const Body& b) const;

 private:
  DampingSeries* SeriesFor(btScalar damping, btScalar dt);
  // Works out the flight's terms in its parent's space, as the parent stands now.
  void Localize(Flight& f);
  // The steps since the flight's start; a flight at its last step goes on from there.
  int StepsOf(Flight& f);
  void Restart(Flight& f, int k);
  // Puts the flight's transform where it is after k steps.
  void Place(Flight& f, int k);
};

}  // namespace ringfall::platform::detail
