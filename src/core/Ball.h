#pragma once
// The player's ball. It moves only up and down on one vertical line in front of
// the turning tower: a ballistic arc while it bounces, a squash on the ring, a
// straight descent while it smashes. While smashing it resolves its contact with
// the top ring (break Glass, bounce off or die on an Obstacle, win when no ring
// is left) and keeps the combo gauge, the fire power-up and the one-hit shield.
#include <vector>

#include "core/BallExpression.h"
#include "platform/core/Engine.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/effects/TrailRenderer.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"

namespace ringfall {

class CameraController;
class Config;
class Gameplay;
class Level;

enum class BallState { Freeze = 0, GoingUp = 1, Smashing = 2, Falling = 3, Bouncing = 4 };

class Ball : public platform::MonoBehaviour {
  RF_COMPONENT(Ball)
 public:
  static constexpr float MIN_STRETCH = 0.8f;
  static constexpr float MAX_STRETCH = 1.2f;

  // Authored.
  platform::Ref<platform::ParticleSystem> fireFx;
  platform::Ref<platform::GameObject> comboProgress;
  platform::Ref<platform::Image> progressIndicator;
  std::vector<platform::Ref<platform::Rigidbody>> ballParts;
  platform::Ref<platform::TrailRenderer> trail;

  float RadiusNorm = 0, RadiusMin = 0, RadiusMax = 0;
  float TimeRatio = 2.f;

  BallState State() const { return state; }
  bool Safe() const { return safe; }
  void SetSafe(bool s) { safe = s; }
  platform::Transform* Model() const { return model.Get(); }
  float SuperTime() const { return superTime; }
  float BounceY() const { return bounceY; }
  int TotalLayer() const { return totalLayer; }
  // The skin's model template path.
  std::string BallAssetName() const;
  // The gauge in [0, 1] (the fill of the indicator); setting clamps.
  float ComboProgress() const;
  void SetComboProgress(float v);

  // Readies the ball for a new level: its look, its tuning, and the controller it
  // plays for. Through that controller it reads the level, the touch and the
  // camera, and it calls the controller's Win, Lose, Score and ring-break sound.
  void Init(Gameplay& controller);
  void Play();
  void Smash();
  void UpdateFrame();
  void Revive();
  void Explode();
  void Stop() { state = BallState::Freeze; }
  void StopSmashing();

  void RemapReferences(const platform::Remapper& r) override;

 private:
  // The tuning is read at the moment of use and handed down from each entry point.
  void Jump(const Config& c, bool low);
  float Step(const Config& c);
  void UpdateStretch(const Config& c);
  void Fall();
  void FinishSmashing(const Config& c);
  void BreakTopLayer(const Config& c);
  // A frame of each moving state. A false return ends the frame there: the gauge
  // is not updated.
  bool UpdateGoingUp(const Config& c);
  void UpdateFalling(const Config& c);
  void UpdateBouncing(const Config& c);
  bool UpdateSmashing(const Config& c, float dt);
  // The lower edge has reached the top ring: break it, bounce off it, die on it,
  // or win when no ring is left. True when the ball smashes on through.
  bool SmashThrough(const Config& c, Level& level);
  // The fire's countdown, or the gauge dimming while the ball is not smashing.
  void UpdateGauge(const Config& c, float dt);
  Level* CurrentLevel() const;
  CameraController* Camera() const;
  bool Held() const;
  void ShowCombo(bool show);
  float LocalY() const;
  void SetLocalY(float y);
  void SetScale(platform::Vector3 s);

  float bounceY = 0;
  float v0 = 0, y0 = 0, t = 0;
  platform::Vector3 oldPos, scale;
  float superTime = -1.f;
  platform::Ref<BallExpression> expression;
  platform::Ref<platform::Transform> model;
  platform::Ref<Gameplay> gameplay;
  int totalLayer = 0;
  BallState state = BallState::Freeze;
  bool safe = false;
  float comboValue = 0;  // used when no indicator is authored
};

}  // namespace ringfall
