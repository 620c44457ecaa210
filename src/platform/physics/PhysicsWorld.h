#pragma once
// The physics simulation of the running engine (Bullet inside). It exists while
// any body or collider has been enabled, steps in the engine's fixed 0.02 s steps
// with gravity -9.81 on y, and keeps Bullet in line with the components lazily:
// a body enabled and disabled again within one frame never reaches Bullet.
//
// Bodies of inactive or disabled objects are out of the world; a body leaves
// the world for good when its component is destroyed. Bodies that touch nothing
// and are left to themselves fly (see Rigidbody); while Bullet holds nothing but
// static colliders, it is not stepped.
#include <cstdint>
#include <memory>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace ringfall::platform {

class Engine;
class Rigidbody;
class MeshCollider;

namespace detail {
struct PhysicsImpl;
}

class PhysicsWorld {
 public:
  // The world of the running engine, made on first use.
  static std::shared_ptr<PhysicsWorld> Acquire();
  // The world of the running engine if one exists, else null.
  static PhysicsWorld* Current();

  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vector3 gravity() const;
  void SetGravity(Vector3 g);

  // Brings the simulation in line with the components now (the engine does it before every step).
  void Sync();
  // One simulation step of `dt` seconds; the engine calls it every fixed step.
  void Step(float dt);

  // Collision objects in the simulation, after a Sync.
  int BodyCount();
  // Distinct convex shapes built so far (bodies of one mesh at one scale share one).
  int ShapeCount() const;
  int StepCount() const;
  // Bodies that touch nothing and have been left to themselves since the last
  // step: their places are worked out from the step count, not stepped.
  int FlightCount() const;

  // Used by the components.
  int Register(const Object* owner, bool isRigidbody);
  void Release(int slot);
  void MarkDirty(int slot);

 private:
  friend class Rigidbody;
  friend class MeshCollider;
  PhysicsWorld();
  std::unique_ptr<detail::PhysicsImpl> impl_;
  Engine* engine_ = nullptr;
  uint64_t runId_ = 0;
  int hookId_ = 0;
};

}  // namespace ringfall::platform
