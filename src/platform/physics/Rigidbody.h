#pragma once
// A physics body on an object. Kinematic bodies follow their transform and push
// dynamic ones; dynamic bodies fall under gravity, take forces and torques, and
// move their transform. The body's shape is the convex MeshCollider of the same
// object; without one it collides with nothing (and spins as a box the size of
// the object's mesh).
//
// A dynamic body without a shape that nothing pushes flies: where it is is
// worked out from the step count, not stepped. If it only shows itself (it has a
// mesh renderer and no children), its transform is placed only while a camera
// that draws its layer may see it, and in a run that draws nothing (headless)
// not at all: out of sight it stands where it was last placed, while velocity()
// and angularVelocity() go on telling how it moves.
#include <memory>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace ringfall::platform {

class PhysicsWorld;
class MeshCollider;
namespace detail {
struct PhysicsImpl;
}

// Force: a force applied over one fixed step (the default). Acceleration: the same
// without mass. Impulse: an instant change of momentum. VelocityChange: of velocity.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
  RF_COMPONENT(Rigidbody)
 public:
  Rigidbody() = default;
  // A copy has the same settings and no simulation state of its own yet.
  Rigidbody(const Rigidbody& o);
  ~Rigidbody() override;

  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool k);
  float mass() const { return mass_; }
  void SetMass(float m);
  // Off: the body touches nothing (it still moves and falls).
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool on);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  // The share of the velocity lost over a second (0 to 1), and of the spin.
  float drag() const { return drag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  // Radians per second; faster spins are slowed to this after each step.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float w);

  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 w);

  // World-space force and torque, applied at the next fixed step; ignored by kinematic bodies.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

  // True when the body takes part in the simulation (the world is brought up to date first).
  bool IsInWorld() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend class MeshCollider;
  friend struct detail::PhysicsImpl;
  void Touch();
  // A collider of this object was enabled, disabled, made or destroyed.
  void CollidersChanged();
  // A body in flight goes back to being stepped (see PhysicsImpl::Land): it is
  // told something its flight was not worked out with.
  void Land();
  // Marks the forces and velocity changes given now (see PhysicsImpl::DropStalePushes).
  void Pushed();
  void ClearPushes() {
    pendingImpulse_ = pendingVelocity_ = pendingAngularImpulse_ = pendingAngularVelocity_ = {};
    pushed_ = false;
  }

  float drag_ = 0.f;
  float angularDrag_ = 0.05f;
  float maxAngularVelocity_ = 7.f;
  bool isKinematic_ = false;
  float mass_ = 1.f;
  bool detectCollisions_ = true;
  bool useGravity_ = true;
  // Accumulated until the next step: world-space impulses and velocity changes.
  Vector3 pendingImpulse_, pendingVelocity_, pendingAngularImpulse_, pendingAngularVelocity_;
  int pendingStep_ = 0;  // the world's step count when the last of them was given
  bool pushed_ = false;  // any of them given since they were last applied or dropped
  // Velocities to set at the next step (while the body is not yet simulated they are kept here).
  Vector3 velocity_, angularVelocity_;
  bool velocitySet_ = false, angularVelocitySet_ = false;

  std::shared_ptr<PhysicsWorld> world_;
  int slot_ = -1;
};

}  // namespace ringfall::platform
