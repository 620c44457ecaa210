/*
 * Runs a particle emitter: LateUpdate scales the frame time and hands it to Simulate, which moves
 * and removes the live particles, then works out the births of this frame and sends them through
 * EmitAt to Spawn. Play and Stop only switch flags, reset the clock or empty the list. A one-shot
 * system whose cycle is over stops emitting but counts as playing until its last particle is gone.
 * Particles are stored in simulation space, so a reader needs SimulationToWorld to place them, and
 * ColorOf and SizeOf for their current look.
 */
#include "platform/effects/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"

namespace ringfall::platform {

namespace {
constexpr float kGravity = 9.81f;

// Keeps the rotation and scale of `m` and replaces only its last column, so a birth point between
// two frames still has the emitter's current orientation.
Vector3 WithTranslation(const Matrix4x4& m, Vector3 t, Matrix4x4& out) {
  out = m;
  out(0, 3) = t.x;
  out(1, 3) = t.y;
  out(2, 3) = t.z;
  return t;
}

Vector3 Translation(const Matrix4x4& m) { return {m(0, 3), m(1, 3), m(2, 3)}; }
}  // namespace

// Equal bounds take no random number, so a fixed setting does not advance the sequence.
float MinMax::Sample() const { return min == max ? min : Random::Range(min, max); }

void ParticleSystem::Awake() {
  // Starts this system alone; a child decides by its own playOnAwake.
  if (main.playOnAwake) Play(false);
}

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
  if (!withChildren) return {this};
  return gameObject()->GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* ps : Family(withChildren)) {
    // A finished one-shot system with particles still in flight has emitting_ false, so it passes
    // this test and can start again.
    if (ps->playing_ && ps->emitting_) continue;
    if (!ps->playing_ || ps->cycleDone_) {
      ps->time_ = 0.f;
      ps->delayLeft_ = ps->main.startDelay.Sample();
      // Left-over fractions would bring the first particle of the new cycle too early.
      ps->rateCarry_ = ps->distanceCarry_ = 0.f;
      ps->cycleDone_ = false;
    }
    ps->playing_ = true;
    ps->emitting_ = true;
    // Without this, an emitter moved since its last frame would strew particles along the gap.
    ps->hasLastPos_ = false;
  }
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  for (ParticleSystem* ps : Family(withChildren)) {
    ps->playing_ = false;
    ps->emitting_ = false;
    // Otherwise the live particles stay, and LateUpdate keeps moving them until they expire.
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) ps->particles_.clear();
  }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* ps : Family(withChildren)) ps->particles_.clear();
}

// Works on a stopped system too, since LateUpdate simulates as long as particles are left.
void ParticleSystem::Emit(int count) { EmitAt(count, transform()->localToWorldMatrix(), 0.f); }

Matrix4x4 ParticleSystem::SimulationToWorld() const {
  return main.simulationSpace == ParticleSimulationSpace::World ? Matrix4x4::Identity()
                                                                : transform()->localToWorldMatrix();
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  if (!overLifetime.colorEnabled) return p.color;
  Color k = Color::Lerp(overLifetime.colorStart, overLifetime.colorEnd, p.lifetime > 0.f ? p.age / p.lifetime : 1.f);
  return {p.color.r * k.r, p.color.g * k.g, p.color.b * k.b, p.color.a * k.a};
}

float ParticleSystem::SizeOf(const Particle& p) const {
  if (!overLifetime.sizeEnabled) return p.size;
  float t = p.lifetime > 0.f ? Mathf::Clamp01(p.age / p.lifetime) : 1.f;
  // With size 2, sizeStart 1 and sizeEnd 0, a particle at age 1 of 4 has t = 0.25 and measures
  // 1.5.
  return p.size * (overLifetime.sizeStart + (overLifetime.sizeEnd - overLifetime.sizeStart) * t);
}

void ParticleSystem::EmitAt(int count, const Matrix4x4& emitterToWorld, float preAge) {
  // Births beyond maxParticles are dropped, not put off to a later frame.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < main.maxParticles; ++i)
    Spawn(emitterToWorld, preAge);
}

void ParticleSystem::Spawn(const Matrix4x4& emitterToWorld, float preAge) {
  // A point, a box or a disabled shape keeps this forward direction.
  Vector3 pos{}, dir{0, 0, 1};
  if (shape.enabled) {
    switch (shape.shapeType) {
      case ParticleShapeType::Point:
        break;
      case ParticleShapeType::Sphere:
      case ParticleShapeType::Hemisphere: {
        Vector3 d = Random::onUnitSphere();
        if (shape.shapeType == ParticleShapeType::Hemisphere) d.z = std::fabs(d.z);
        // Volume grows with the cube of the radius, so the cube root spreads births evenly instead
        // of crowding the centre: 0.125 gives half the radius.
        pos = d * (shape.radius * std::cbrt(Random::value()));
        dir = d;
        break;
      }
      case ParticleShapeType::Cone: {
        float theta = Random::Range(0.f, 2.f * Mathf::PI);
        float r = std::sqrt(Random::value());
        pos = {std::cos(theta) * r * shape.radius, std::sin(theta) * r * shape.radius, 0.f};
        // The same r sets place and tilt, so the centre shoots straight ahead and the rim at the
        // full angle. With angle 30 and a random value of 0.25, r is 0.5 and the tilt 15 degrees.
        float tilt = shape.angle * Mathf::Deg2Rad * r;
        dir = {std::cos(theta) * std::sin(tilt), std::sin(theta) * std::sin(tilt), std::cos(tilt)};
        break;
      }
      case ParticleShapeType::Circle: {
        float theta = Random::Range(0.f, 2.f * Mathf::PI);
        float r = std::sqrt(Random::value()) * shape.radius;
        dir = {std::cos(theta), std::sin(theta), 0.f};
        pos = dir * r;
        break;
      }
      case ParticleShapeType::Box:
        pos = {Random::Range(-0.5f, 0.5f) * shape.boxSize.x, Random::Range(-0.5f, 0.5f) * shape.boxSize.y,
               Random::Range(-0.5f, 0.5f) * shape.boxSize.z};
        break;
    }
    // Comes after the switch so that it replaces the direction but leaves the birth position.
    if (shape.randomDirection) dir = Random::onUnitSphere();
  }
  Particle p;
  float speed = main.startSpeed.Sample();
  if (main.simulationSpace == ParticleSimulationSpace::World) {
    p.position = emitterToWorld.MultiplyPoint(pos);
    // Normalizing takes the emitter's scale out of the speed.
    p.velocity = emitterToWorld.MultiplyVector(dir).Normalized() * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  // The floor keeps age / lifetime well defined.
  p.lifetime = std::max(1e-3f, main.startLifetime.Sample());
  p.size = main.startSize.Sample();
  p.rotation = main.startRotation.Sample();
  p.rotationSpeed = main.rotationSpeed.Sample();
  switch (main.colorMode) {
    case ParticleColorMode::Constant:
      p.color = main.startColor;
      break;
    case ParticleColorMode::BetweenTwoColors:
      p.color = Color::Lerp(main.startColor, main.startColor2, Random::value());
      break;
    case ParticleColorMode::RandomHue: {
      p.color = Color::HSVToRGB(Random::value(), main.saturation.Sample(), main.brightness.Sample());
      p.color.a = main.startColor.a;
      break;
    }
  }
  if (renderer.flutter) {
    p.flutterPhase = Random::Range(0.f, 2.f * Mathf::PI);
    p.flutterSpeed = renderer.flutterSpeed.Sample();
  }
  particles_.push_back(p);
  if (preAge > 0.f) {
    // Born part-way through the frame: catch up with the rest.
    Particle& q = particles_.back();
    Vector3 g = Vector3{0, -kGravity * main.gravityModifier, 0};
    // Gravity points down in the world, so local particles need it turned into the emitter's
    // frame.
    if (main.simulationSpace == ParticleSimulationSpace::Local) g = Quaternion::Inverse(transform()->rotation()) * g;
    q.velocity += g * preAge;
    q.position += q.velocity * preAge;
    q.rotation += q.rotationSpeed * preAge;
    q.flutterPhase += q.flutterSpeed * preAge;
    q.age = preAge;
  }
}

void ParticleSystem::Simulate(float dt) {
  // A paused frame changes nothing.
  if (dt <= 0.f) return;
  // 1. Age and move the live particles.
  if (!particles_.empty()) {
    // Existing particles move before new ones are born, because Spawn has already advanced the
    // newborn by their preAge.
    Vector3 g = Vector3{0, -kGravity * main.gravityModifier, 0};
    if (main.simulationSpace == ParticleSimulationSpace::Local) g = Quaternion::Inverse(transform()->rotation()) * g;
    // Drag 2 over 0.1 seconds keeps 0.8 of the velocity; the clamp stops a long step from
    // reversing it.
    float keep = std::max(0.f, 1.f - main.drag * dt);
    for (Particle& p : particles_) {
      p.age += dt;
      p.velocity += g * dt;
      p.velocity *= keep;
      p.position += p.velocity * dt;
      p.rotation += p.rotationSpeed * dt;
      p.flutterPhase += p.flutterSpeed * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  }

  // 2. Emit.
  Matrix4x4 now = transform()->localToWorldMatrix();
  Vector3 pos = Translation(now);
  if (playing_ && emitting_) {
    float step = dt;
    if (delayLeft_ > 0.f) {
      delayLeft_ -= step;
      if (delayLeft_ > 0.f) {
        // Following the emitter during the delay keeps the path of those waiting frames out of the
        // distance count.
        lastEmitterPos_ = pos;
        hasLastPos_ = true;
        return;
      }
      // Only the time past the delay emits: 0.01 left and a dt of 0.03 give a step of 0.02.
      step = -delayLeft_;
      delayLeft_ = 0.f;
    }
    Vector3 from = hasLastPos_ ? lastEmitterPos_ : pos;
    Matrix4x4 at;
    float prev = time_;
    float next = time_ + step;
    float duration = std::max(1e-3f, main.duration);
    if (emission.enabled) {
      // Bursts whose time falls in [prev, next), wrapping at the end of each cycle.
      for (float cycleStart = 0.f; prev + cycleStart < next; cycleStart += duration) {
        if (cycleStart > 0.f && !main.loop) break;
        for (const ParticleBurst& b : emission.bursts) {
          float bt = b.time + cycleStart;
          if (bt >= prev && bt < next && b.time <= duration) {
            WithTranslation(now, Vector3::Lerp(from, pos, (bt - prev) / step), at);
            EmitAt(b.count, at, next - bt);
          }
        }
        if (!main.loop) break;
      }
      // Rate over time, spread evenly across the frame.
      rateCarry_ += emission.rateOverTime * step;
      // The fraction is carried on: rate 10 at 0.016 seconds adds 0.16 a frame, so the seventh
      // frame reaches 1.12, emits one and keeps 0.12.
      int n = static_cast<int>(rateCarry_);
      rateCarry_ -= static_cast<float>(n);
      // Rate over distance: one particle per 1/rate units moved.
      if (emission.rateOverDistance > 0.f && hasLastPos_) {
        distanceCarry_ += Vector3::Distance(from, pos) * emission.rateOverDistance;
        int m = static_cast<int>(distanceCarry_);
        distanceCarry_ -= static_cast<float>(m);
        n += m;
      }
      for (int i = 0; i < n; ++i) {
        // For n = 2, f is 0.5 and 1: the first is born halfway and has half a step to catch up,
        // the last at the current position with none.
        float f = (static_cast<float>(i) + 1.f) / static_cast<float>(n);
        WithTranslation(now, Vector3::Lerp(from, pos, f), at);
        EmitAt(1, at, (1.f - f) * step);
      }
    }
    time_ = next;
    if (time_ >= duration) {
      if (main.loop)
        time_ = std::fmod(time_, duration);
      else {
        // Holding the clock at the end and setting cycleDone_ lets the next Play start from zero.
        time_ = duration;
        emitting_ = false;
        cycleDone_ = true;
      }
    }
  }
  lastEmitterPos_ = pos;
  hasLastPos_ = true;
  // A finished one-shot system stops once its last particle is gone.
  if (playing_ && cycleDone_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::LateUpdate() {
  if (!playing_ && particles_.empty()) {
    hasLastPos_ = false;
    return;
  }
  float dt = main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  Simulate(dt * main.simulationSpeed);
}

}  // namespace ringfall::platform
