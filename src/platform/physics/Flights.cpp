// The flights of the bodies that touch nothing: begun after a step that left them
// to themselves, worked out from the step count, placed only where a camera may
// see them.
#include <algorithm>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/physics/detail/PhysicsImpl.h"
#include "platform/render/Camera.h"

namespace ringfall::platform::detail {

namespace {
// Room around a body's mesh for what may change between the step that decides
// and the frames that draw it: the camera follows and shakes (by less than half
// a unit from one frame to the next), a parent's scale may pulse (a ring's punch
// grows it by 15%).
constexpr float kReachGrowth = 1.2f;
constexpr float kReachMargin = 0.5f;
// The longest turn of one step (btTransformUtil::integrateTransform): a body
// that spins faster is stepped, as that turn is cut short.
constexpr btScalar kMaxTurn = btScalar(0.5) * SIMD_HALF_PI;
// A spin just slowed to the limit may come out a rounding above it.
constexpr btScalar kLimitSlack = btScalar(1.00001);

bool Live(const GameObject* o) { return o && !o->IsTemplate() && !o->IsDestroyed() && o->activeInHierarchy(); }
}  // namespace

// ---- what the cameras see ----

bool Sight::NewStep() {
  looked_ = false;
  layer_ = -1;
  drawn_ = !Engine::Current().backend().IsHeadless();
  return drawn_;
}

void Sight::Look() {
  looked_ = true;
  views_.clear();
  Camera::ForEach([this](Camera* c) {
    if (Camera::InCurrentEngine(c) && c->enabled() && Live(c->gameObject()))
      views_.push_back({c, c->cullingMask, false, {}});
  });
  // Lenses of cameras gone are let go.
  std::erase_if(lenses_, [this](const Lens& l) {
    for (const View& v : views_)
      if (v.camera == l.camera) return false;
    return true;
  });
}

void Sight::ViewsOf(int layer) {
  if (!looked_) Look();
  layer_ = layer;
  layerViews_.clear();
  if (layer < 0 || layer >= 32) return;  // drawn by no camera
  for (View& v : views_) {
    if (!((v.mask >> layer) & 1u)) continue;
    if (!v.placed) Place(v);
    layerViews_.push_back(&v.frustum);
  }
}

void Sight::Place(View& v) {
  const Camera& c = *v.camera;
  const float key[7] = {c.orthographic ? 1.f : 0.f, c.fieldOfView, c.orthographicSize, c.nearClipPlane, c.farClipPlane,
                        c.keepWidthBelowAspect,     c.aspect()};
  Lens* lens = nullptr;
  for (Lens& l : lenses_)
    if (l.camera == &c) lens = &l;
  if (!lens) {
    lens = &lenses_.emplace_back();
    lens->camera = &c;
    lens->key[0] = -1;  // made below
  }
  if (std::memcmp(lens->key, key, sizeof key) != 0) {
    std::memcpy(lens->key, key, sizeof key);
    lens->planes = Frustum(c.projectionMatrix());
  }
  // The camera's space is the world's turned by the camera and moved to it (see
  // Camera::worldToCameraMatrix): a plane n.x + d there is (R n).x + d - (R n).t here.
  const Transform* t = c.transform();
  const Quaternion r = t->rotation();
  const Vector3 at = t->position() + r * c.viewOffset;
  for (int i = 0; i < Frustum::kPlanes; ++i) {
    const Vector4& p = lens->planes.planes[i];
    const Vector3 n = r * Vector3{p.x, p.y, p.z};
    v.frustum.planes[i] = {n.x, n.y, n.z, p.w - Vector3::Dot(n, at)};
  }
  v.placed = true;
}

// ---- flights ----

float PhysicsImpl::ReachOf(const GameObject* go, const MeshFilter* filter, Vector3 s) {
  if (!go->GetComponent<MeshRenderer>() || !filter || !filter->sharedMesh() || filter->sharedMesh()->vertexCount() == 0)
    return -1;
  const Bounds& b = filter->sharedMesh()->bounds();
  const Vector3 far{std::fabs(b.center.x * s.x) + std::fabs(b.extents.x * s.x),
                    std::fabs(b.center.y * s.y) + std::fabs(b.extents.y * s.y),
                    std::fabs(b.center.z * s.z) + std::fabs(b.extents.z * s.z)};
  return kReachGrowth * far.Magnitude() + kReachMargin;
}

DampingSeries* PhysicsImpl::SeriesFor(btScalar damping, btScalar dt) {
  DampingSeries* idle = nullptr;
  for (const auto& s : series) {
    if (s->damping == damping && s->dt == dt) return s.get();
    if (s->users == 0 && !idle) idle = s.get();
  }
  // A game has a handful of dampings: past that, one that no flight uses is filled anew.
  if (!idle || series.size() < 8) {
    series.push_back(std::make_unique<DampingSeries>());
    idle = series.back().get();
  }
  idle->Fill(damping, dt);
  return idle;
}

bool PhysicsImpl::StartFlight(Body& b, const Rigidbody& body, float dt, const btVector3& g) {
  if (b.pushedInARow || body.pushed_ || body.velocitySet_ || body.angularVelocitySet_) return false;
  const Body::Motion& m = b.motion;
  // The spin is at most the limit now (the step capped it) and only slows from
  // here, so the limit is never met again; a turn cut short by the step is not
  // worked out.
  const btScalar spin = m.angularVelocity.length();
  if (spin > body.maxAngularVelocity() * kLimitSlack || spin * dt > kMaxTurn) return false;
  if (flights.empty()) oldestStart = steps;
  flightDt = dt;
  const int slot = static_cast<int>(&b - bodies.data());
  // The pieces of one side of a ring begin one path, on one step.
  const Vector3 position = FromBt(m.position), velocity = FromBt(m.velocity);
  const Vector3 fall = b.gravity ? FromBt(g * dt) : Vector3{};
  uint32_t path = 0;
  for (auto it = flights.rbegin(); it != flights.rend() && it->start == steps && !path; ++it)
    if (it->reach == b.reach && it->position == position && it->velocity == velocity && it->fall == fall &&
        it->linear->damping == m.linearDamping)
      path = it->path;
  Flight& f = flights.emplace_back();
  f.path = path ? path : ++paths;
  f.start = steps;
  f.linear = SeriesFor(m.linearDamping, dt);
  ++f.linear->users;
  f.angular = SeriesFor(m.angularDamping, dt);
  ++f.angular->users;
  f.transform = b.transform;
  f.reach = b.reach;
  f.drawnOnly = b.reach >= 0;
  f.position = position;
  f.velocity = velocity;
  f.fall = fall;
  f.shown = b.transform->position();  // not placed after this step yet
  f.spin = spin;
  f.angularVelocity = FromBt(m.angularVelocity);
  f.axis = spin > 0 ? FromBt(m.angularVelocity / spin) : Vector3{};
  f.rotation = Quaternion(m.rotation.x(), m.rotation.y(), m.rotation.z(), m.rotation.w());
  f.slot = slot;
  f.localized = false;  // when it is first placed
  b.flight = static_cast<int>(flights.size()) - 1;
  SetMoving(b, slot, false);
  return true;
}

void PhysicsImpl::Localize(Flight& f) {
  const Transform* parent = f.transform->parent();
  f.localized = true;
  f.parent = parent;
  if (!parent) {
    f.stamp = 0;
    f.localPosition = f.position;
    f.localVelocity = f.velocity;
    f.localFall = f.fall;
    f.localAxis = f.axis;
    f.localRotation = f.rotation;
    return;
  }
  // Where ParentPoses::PlaceAt would put it, in terms of the step count: the
  // parent's inverse is affine, so the place's terms go through it one by one.
  const ParentPoses::Pose& p = ParentPoses::Inverted(parentPoses.Of(parent));
  f.stamp = p.stamp;
  f.localPosition = p.toLocal.MultiplyPoint(f.position);
  f.localVelocity = p.toLocal.MultiplyVector(f.velocity);
  f.localFall = p.toLocal.MultiplyVector(f.fall);
  f.localAxis = p.inverseRotation * f.axis;
  f.localRotation = p.inverseRotation * f.rotation;
}

int PhysicsImpl::StepsOf(Flight& f) {
  const int k = steps - f.start;
  if (k < DampingSeries::kSteps) return k;
  Restart(f, k);
  return 0;
}

void PhysicsImpl::Restart(Flight& f, int k) {
  const FlightState s = f.StateAfter(k);
  f.start = steps;
  f.position = FromBt(s.position);
  f.velocity = FromBt(s.velocity);
  f.angularVelocity = FromBt(s.angularVelocity);
  f.spin = s.angularVelocity.length();
  f.axis = f.spin > 0 ? FromBt(s.angularVelocity / f.spin) : Vector3{};
  const btQuaternion q = s.rotation.normalized();
  f.rotation = Quaternion(q.x(), q.y(), q.z(), q.w());
  f.localized = false;
}

void PhysicsImpl::FlyFreeBodies() {
  if (flights.empty()) return;
  // A body that only shows itself is left where it stands while no camera sees
  // it there nor where it is now; one with children, or one not drawn, is
  // placed at every step.
  if (!sight.NewStep()) {
    if (steps - oldestStart >= DampingSeries::kSteps) {
      oldestStart = steps;
      for (Flight& f : flights) oldestStart = std::min(oldestStart, steps - StepsOf(f));
    }
    for (Flight& f : flights)
      if (!f.drawnOnly || !f.transform->Children().empty()) Place(f, steps - f.start);
    return;
  }
  // Flights of one path (see Flight::path) that stand where another of it
  // stood this step: what the cameras see of one of them they see of the other.
  struct Seen {
    uint32_t path = 0;
    int layer = -1;
    Vector3 shown;
    bool seen = false;
  };
  constexpr uint32_t kPaths = 64;  // paths kept in mind in a step, by their last bits
  Seen seenPaths[kPaths];
  for (Flight& f : flights) {
    const int k = StepsOf(f);
    if (f.drawnOnly && f.transform->Children().empty()) {
      const int layer = f.transform->gameObject()->layer();
      Seen& known = seenPaths[f.path % kPaths];
      bool seen;
      if (known.path == f.path && known.layer == layer && known.shown == f.shown) {
        seen = known.seen;
      } else {
        const DampingSeries::Terms& l = f.linear->terms[static_cast<size_t>(k)];
        const Vector3 at = f.position + f.velocity * l.moved + f.fall * l.fallen;
        seen = sight.Sees(layer, at, f.reach, f.hints) || sight.Sees(layer, f.shown, f.reach, f.shownHints);
        known = {f.path, layer, f.shown, seen};
      }
      if (!seen) continue;
      f.shown = f.PositionAfter(k);
    }
    Place(f, k);
  }
}

void PhysicsImpl::Place(Flight& f, int k) {
  Transform* t = f.transform;
  const Transform* parent = t->parent();
  if (!f.localized || parent != f.parent || (parent && parentPoses.Of(parent).stamp != f.stamp)) Localize(f);
  const DampingSeries::Terms& l = f.linear->terms[static_cast<size_t>(k)];
  t->SetLocalPosition(f.localPosition + f.localVelocity * l.moved + f.localFall * l.fallen);
  t->SetLocalRotation(f.Turned(k, f.localAxis, f.localRotation));
  if (t->childCount() != 0) parentPoses.Moved();
}

void PhysicsImpl::Land(Body& b) {
  if (b.flight < 0) return;
  const Flight& f = flights[static_cast<size_t>(b.flight)];
  const FlightState s = f.StateAfter(steps - f.start);
  const int slot = f.slot;
  b.motion.position = s.position;
  b.motion.velocity = s.velocity;
  b.motion.angularVelocity = s.angularVelocity;
  b.motion.rotation = s.rotation;
  EndFlight(b);
  SetMoving(b, slot, true);
}

void PhysicsImpl::LandAll() {
  while (!flights.empty()) Land(bodies[static_cast<size_t>(flights.back().slot)]);
}

void PhysicsImpl::EndFlight(Body& b) {
  const auto i = static_cast<size_t>(b.flight);
  --flights[i].linear->users;
  --flights[i].angular->users;
  if (i + 1 != flights.size()) {
    flights[i] = flights.back();
    bodies[static_cast<size_t>(flights[i].slot)].flight = static_cast<int>(i);
  }
  flights.pop_back();
  b.flight = -1;
}

btVector3 PhysicsImpl::VelocityOf(const Body& b) const {
  if (b.flight < 0) return b.motion.velocity;
  const Flight& f = flights[static_cast<size_t>(b.flight)];
  return ToBt(f.VelocityAfter(steps - f.start));
}

btVector3 PhysicsImpl::AngularVelocityOf(const Body& b) const {
  if (b.flight < 0) return b.motion.angularVelocity;
  const Flight& f = flights[static_cast<size_t>(b.flight)];
  return ToBt(f.AngularVelocityAfter(steps - f.start));
}

}  // namespace ringfall::platform::detail
