#pragma once
// The flight of a body that touches nothing. Between pushes such a body only
// falls, slows down and turns about an axis that stays put, so where it is after
// k more steps is known from where it was: the physics works it out from the
// step count instead of stepping it, and only for the steps someone looks.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Frustum.h"

namespace ringfall::platform {
class Camera;
class Transform;
}  // namespace ringfall::platform

namespace ringfall::platform::detail {

// What a damping does to a velocity over k steps of dt: a step keeps
// (1 - damping)^dt of the velocity, adds the gravity's g dt, then moves by
// velocity x dt. After k such steps
//   velocity = power v0 + sum g dt,   place = p0 + moved v0 + fallen g dt,
// and a spin of w0 has turned by |w0| moved about its axis (the spin's own
// damping series, without gravity).
struct DampingSeries {
  // Longer flights start again from where they are (PhysicsImpl::StepsOf).
  static constexpr int kSteps = 256;
  struct Terms {
    btScalar power, sum, moved, fallen;
  };
  btScalar damping = 0, dt = 0;
  int users = 0;             // flights that use it
  std::vector<Terms> terms;  // k = 0 .. kSteps

  void Fill(btScalar dampingOverASecond, btScalar stepTime) {
    damping = dampingOverASecond;
    dt = stepTime;
    // The power of the step's (PhysicsImpl::MoveFreeBodies), as it works it out.
    const btScalar kept = btPow(btScalar(1) - damping, dt);
    terms.resize(kSteps + 1);
    // Summed in double: the terms stay as close to their true values as a float can.
    double power = 1, sum = 0, moved = 0, fallen = 0;
    const double k = kept, t = dt;
    for (int i = 0; i <= kSteps; ++i) {
      terms[static_cast<size_t>(i)] = {static_cast<btScalar>(power), static_cast<btScalar>(sum),
                                       static_cast<btScalar>(moved), static_cast<btScalar>(fallen)};
      sum += power;
      power *= k;
      moved += t * power;
      fallen += t * sum;
    }
  }
};

// The views of the cameras that draw, looked at once a step. A camera's planes
// are kept in its own space while its lens stays as it is, and turned into the
// world's when it is first asked about in a step. In a run that draws nothing
// (headless: the bot, the tests, the tools) no camera sees anything, as nothing
// is heard in one either.
class Sight {
 public:
  static constexpr int kHinted = 4;  // views that keep a hint per flight
  // Planes that shut a sphere out last time, one for each of the first views.
  struct Hints {
    uint8_t plane[kHinted] = {};
  };

  // A new step: the cameras are looked at again. False when the run draws
  // nothing (no window): then no camera sees anything.
  bool NewStep();
  // Whether an enabled camera that draws render layer `layer` sees the sphere.
  bool Sees(int layer, Vector3 center, float radius, Hints& hints) {
    if (!drawn_) return false;
    if (layer != layer_) ViewsOf(layer);
    for (size_t i = 0; i < layerViews_.size(); ++i) {
      uint8_t unhinted = 0;
      uint8_t& hint = i < static_cast<size_t>(kHinted) ? hints.plane[i] : unhinted;
      const int out = layerViews_[i]->PlaneOutside(center, radius, hint);
      if (out < 0) return true;
      hint = static_cast<uint8_t>(out);
    }
    return false;
  }

 private:
  // What a camera's projection is made of, and its planes in the camera's space.
  struct Lens {
    const Camera* camera = nullptr;
    float key[7] = {};
    Frustum planes;
  };
  struct View {
    const Camera* camera;
    uint32_t mask;
    bool placed;
    Frustum frustum;  // in the world, once placed
  };
  void Look();
  void Place(View& v);
  // The views of the cameras that draw `layer`, placed, in layerViews_.
  void ViewsOf(int layer);
  std::vector<View> views_;
  std::vector<Lens> lenses_;
  bool looked_ = false;
  bool drawn_ = false;
  int layer_ = -1;
  std::vector<const Frustum*> layerViews_;
};

// The state of a flight after some steps.
struct FlightState {
  btVector3 position, velocity, angularVelocity;
  btQuaternion rotation;
};

// A body in flight: its state at step `start` (in the world, and in its parent's
// space, where its transform is placed), the series of its dampings, and what it
// takes to tell whether anyone sees it. A step reads the first lines for every
// flight and the rest only for those it places.
struct Flight {
  int start;  // the world's step count the state below is at
  DampingSeries* linear;
  DampingSeries* angular;
  Transform* transform;
  // Whether the body only shows itself (it has a mesh renderer): then, while
  // it has no children, it is placed only where a camera may see it.
  bool drawnOnly;
  // Around the body's origin, the sphere its mesh stays in (with room for a
  // camera that moves between steps).
  float reach;
  Vector3 position, velocity, fall;  // fall: g dt, or nothing without gravity
  // Flights begun on one step from one place at one velocity, with one fall,
  // damping and reach, share a path: the pieces of one side of a ring.
  uint32_t path;
  Vector3 shown;  // where its transform stands, in the world
  Sight::Hints hints, shownHints;

  // In the parent's space, as its pose was when they were worked out (`stamp`,
  // see ParentPoses): the place, the velocity, the fall, the spin's axis and the
  // rotation at the start.
  bool localized;  // the terms below are worked out
  const Transform* parent;
  uint64_t stamp;
  Vector3 localPosition, localVelocity, localFall, localAxis;
  Quaternion localRotation;
  float spin;  // |angular velocity|, radians a second

  Vector3 angularVelocity, axis;  // in the world; axis: of the spin, unit (zero without one)
  Quaternion rotation;
  int slot;

  // After k steps (0 <= k <= DampingSeries::kSteps).
  Vector3 PositionAfter(int k) const {
    const DampingSeries::Terms& l = linear->terms[static_cast<size_t>(k)];
    return position + velocity * l.moved + fall * l.fallen;
  }
  Vector3 VelocityAfter(int k) const {
    const DampingSeries::Terms& l = linear->terms[static_cast<size_t>(k)];
    return velocity * l.power + fall * l.sum;
  }
  Vector3 AngularVelocityAfter(int k) const { return angularVelocity * angular->terms[static_cast<size_t>(k)].power; }
  // The turn after k steps, about `about` (the world's axis or the parent's), of `from`.
  Quaternion Turned(int k, Vector3 about, Quaternion from) const {
    const float half = 0.5f * spin * angular->terms[static_cast<size_t>(k)].moved;
    const float sin = std::sin(half);
    return Quaternion(about.x * sin, about.y * sin, about.z * sin, std::cos(half)) * from;
  }
  FlightState StateAfter(int k) const {
    const Quaternion q = Turned(k, axis, rotation);
    auto bt = [](Vector3 v) { return btVector3(v.x, v.y, v.z); };
    return {bt(PositionAfter(k)), bt(VelocityAfter(k)), bt(AngularVelocityAfter(k)), btQuaternion(q.x, q.y, q.z, q.w)};
  }
};

}  // namespace ringfall::platform::detail
