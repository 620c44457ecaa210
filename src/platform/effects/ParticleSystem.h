#pragma once
// A CPU particle emitter: particles are born at a rate and in bursts from a
// shape, fly with a speed, gravity and drag, change colour and size over their
// life and die. The simulation runs in LateUpdate with the engine's frame time
// and the engine's random source, so headless runs simulate the same particles
// every time for the same seed. Fit for a fire trail behind a moving object
// (world space, emission over distance) and a burst of confetti.
#include <memory>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/detail/Instances.h"
#include "platform/ui/Sprite.h"

namespace ringfall::platform {

// A value drawn uniformly between two ends for each new particle.
struct MinMax {
  float min = 0.f, max = 0.f;
  constexpr MinMax() = default;
  constexpr MinMax(float v) : min(v), max(v) {}
  constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
  float Sample() const;
};

struct ParticleBurst {
  float time = 0.f;  // seconds into each cycle
  int count = 10;
};

enum class ParticleSimulationSpace { Local, World };
enum class ParticleShapeType { Point, Sphere, Hemisphere, Cone, Circle, Box };
enum class ParticleColorMode { Constant, BetweenTwoColors, RandomHue };
enum class ParticleBlendMode { Alpha, Additive };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct Particle {
  Vector3 position;  // in the simulation space
  Vector3 velocity;
  Color color;
  float size = 1.f;
  float rotation = 0.f;       // degrees, about the view axis
  float rotationSpeed = 0.f;  // degrees per second
  float lifetime = 1.f;
  float age = 0.f;
  float flutterPhase = 0.f;  // radians; confetti turning over
  float flutterSpeed = 0.f;
};

class ParticleSystem : public Behaviour, public detail::Instances<ParticleSystem> {
  RF_COMPONENT(ParticleSystem)
 public:
  struct MainModule {
    float duration = 5.f;  // length of one emission cycle
    bool loop = true;
    bool playOnAwake = true;
    MinMax startDelay{0.f};
    MinMax startLifetime{1.f};
    MinMax startSpeed{5.f};
    MinMax startSize{1.f};
    MinMax startRotation{0.f};  // degrees
    MinMax rotationSpeed{0.f};  // degrees per second
    ParticleColorMode colorMode = ParticleColorMode::Constant;
    Color startColor = Color::White();
    Color startColor2 = Color::White();  // the other end for BetweenTwoColors
    // RandomHue: any hue, with saturation and value in these ranges.
    MinMax saturation{0.7f, 1.f};
    MinMax brightness{0.9f, 1.f};
    float gravityModifier = 0.f;  // times 9.81 units/s^2 downwards
    float drag = 0.f;             // fraction of speed lost per second
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    float simulationSpeed = 1.f;
    bool useUnscaledTime = false;
    int maxParticles = 1000;
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.f;     // particles per second
    float rateOverDistance = 0.f;  // particles per world unit the emitter moves
    std::vector<ParticleBurst> bursts;
  };
  struct ShapeModule {
    bool enabled = true;
    ParticleShapeType shapeType = ParticleShapeType::Cone;
    float radius = 1.f;
    float angle = 25.f;  // cone half-angle in degrees; the cone opens along local +z
    Vector3 boxSize{1, 1, 1};
    bool randomDirection = false;
  };
  // Colour and size multipliers from birth (start) to death (end), linear.
  struct OverLifetimeModule {
    bool colorEnabled = false;
    Color colorStart = Color::White();
    Color colorEnd{1, 1, 1, 0};
    bool sizeEnabled = false;
    float sizeStart = 1.f;
    float sizeEnd = 0.f;
  };
  struct RendererModule {
    std::shared_ptr<Sprite> sprite;  // null: a soft round dot
    ParticleBlendMode blendMode = ParticleBlendMode::Alpha;
    // Width over height of each particle's quad (confetti strips are wider than tall).
    float aspect = 1.f;
    // Quads turn over about their horizontal axis at flutterSpeed radians per second.
    bool flutter = false;
    MinMax flutterSpeed{4.f, 10.f};
    int sortingOrder = 0;
  };

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  OverLifetimeModule overLifetime;
  RendererModule renderer;

  // Starts (or resumes) emitting; with `withChildren`, child systems too.
  void Play(bool withChildren = true);
  // Stops emitting; live particles play out unless asked to clear.
  void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void Clear(bool withChildren = true);
  // Emits `count` particles now, playing or not.
  void Emit(int count);

  // Playing: started and not stopped (a non-looping system stops by itself once
  // its cycle is over and its particles are gone).
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  bool isStopped() const { return !playing_ && particles_.empty(); }
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Seconds into the current cycle.
  float time() const { return time_; }

  const std::vector<Particle>& particles() const { return particles_; }
  // From the simulation space to the world: identity in world space.
  Matrix4x4 SimulationToWorld() const;
  // Colour and size of a particle now, with the over-lifetime multipliers.
  Color ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;

  // Advances the simulation by `dt` seconds (LateUpdate calls it with the frame time).
  void Simulate(float dt);

  void Awake() override;
  void LateUpdate() override;

 private:
  void EmitAt(int count, const Matrix4x4& emitterToWorld, float preAge);
  void Spawn(const Matrix4x4& emitterToWorld, float preAge);
  std::vector<ParticleSystem*> Family(bool withChildren);

  std::vector<Particle> particles_;
  float time_ = 0.f;
  float delayLeft_ = 0.f;
  float rateCarry_ = 0.f, distanceCarry_ = 0.f;
  Vector3 lastEmitterPos_{};
  bool hasLastPos_ = false;
  bool playing_ = false;
  bool emitting_ = false;
  bool cycleDone_ = false;
};

}  // namespace ringfall::platform
