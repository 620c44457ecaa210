/*
 * Moves the ball through its states and settles what happens when it meets the top ring. Init
 * stores the controller and the radii and must come before Play, which starts the first arc; from
 * then on UpdateFrame runs one state's step per call. A jump rises, falls and bounces, unless a
 * held touch past its top turns it into a smash, which goes down until SmashThrough ends it.
 * Breaking rings fills the combo gauge, which grants first a shield and then a spell of fire. Wins
 * and losses are reported to Gameplay.
 */
#include "core/Ball.h"

#include <cmath>

#include "core/CameraController.h"
#include "core/Gameplay.h"
#include "core/Sfx.h"
#include "foundation/Config.h"
#include "foundation/EventManager.h"
#include "levelgen/Layer.h"
#include "levelgen/Level.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/log/Debug.h"
#include "platform/render/MeshRenderer.h"
#include "player/Profile.h"
#include "services/Haptics.h"
#include "services/SoundManager.h"

namespace ringfall {

using namespace platform;

void Ball::RemapReferences(const Remapper& r) {
  r(fireFx);
  r(comboProgress);
  r(progressIndicator);
  r.All(ballParts);
  r(trail);
  r(expression);
  r(model);
  r(gameplay);
}

std::string Ball::BallAssetName() const {
  Profile* p = Profile::Instance();
  const ringfall::BallSkin* skin = p ? p->BallSkin() : nullptr;
  return skin ? skin->ballAsset : std::string();
}

// The gauge picture, when there is one, is the value itself; `comboValue` stands in for it when
// there is none.
float Ball::ComboProgress() const {
  if (auto* img = progressIndicator.Get()) return img->fillAmount();
  return comboValue;
}

// Clamps to 0..1, so callers may overshoot either end, as the last frame of the fire does.
void Ball::SetComboProgress(float v) {
  v = Mathf::Clamp01(v);
  comboValue = v;
  if (auto* img = progressIndicator.Get()) img->SetFillAmount(v);
}

Level* Ball::CurrentLevel() const {
  Gameplay* g = gameplay.Get();
  return g ? g->GetLevel() : nullptr;
}

CameraController* Ball::Camera() const {
  Gameplay* g = gameplay.Get();
  return g ? g->GetCameraController() : nullptr;
}

bool Ball::Held() const {
  Gameplay* g = gameplay.Get();
  return g && g->Touched();
}

void Ball::ShowCombo(bool show) {
  if (auto* c = comboProgress.Get()) c->SetActive(show);
}

float Ball::LocalY() const { return transform()->localPosition().y; }

void Ball::SetLocalY(float y) {
  Vector3 p = transform()->localPosition();
  transform()->SetLocalPosition({p.x, y, p.z});
}

void Ball::SetScale(Vector3 s) {
  scale = s;
  transform()->SetLocalScale(s);
}

// ---- motion ----

void Ball::Jump(const Config& c, bool low) {
  // The arc starts from `bounceY`, so callers set that first. The start height is the fully
  // squashed radius above the surface.
  y0 = bounceY + RadiusMin;
  float h = low ? c.JumpHeightLow : c.JumpHeight;
  // This equals the square root of 2 * h * Gravity, the speed that just reaches h. With h = 2 and
  // Gravity = 10 it is about 6.32, and the top comes after 0.632 seconds.
  v0 = std::sqrt(2.f * h / std::fabs(-c.Gravity)) * c.Gravity;
  t = 0;
}

// Returns the change in height, whose sign tells the callers whether the ball is rising or
// falling. The height is worked out anew from y0, v0 and t, so moving the ball by hand doesn't
// last unless Jump restarts the arc. TimeRatio scales this clock only; the smash and the gauge run
// on the plain frame time.
float Ball::Step(const Config& c) {
  t += Time::smoothDeltaTime() * TimeRatio;
  oldPos = transform()->localPosition();
  float g = c.Gravity;
  float y = (y0 + v0 * t) + (t * (-g * t)) * 0.5f;
  SetLocalY(y);
  return y - oldPos.y;
}

void Ball::UpdateStretch(const Config& c) {
  float g = c.Gravity;
  // The stretch follows the speed: RadiusMax at launch, RadiusNorm at the top. Width and height
  // always add up to 4 * RadiusNorm, so with radii of 0.5 and 0.6 the ball leaves 1.2 high and 0.8
  // wide and is 1 by 1 at the top.
  float a = RadiusNorm + std::fabs((v0 + (-g) * t) / v0) * (RadiusMax - RadiusNorm);
  SetScale({4 * RadiusNorm - 2 * a, 2 * a, 4 * RadiusNorm - 2 * a});
}

void Ball::Smash() {
  SetScale({4 * RadiusNorm - 2 * RadiusMax, 2 * RadiusMax, 4 * RadiusNorm - 2 * RadiusMax});
  state = BallState::Smashing;
}

// Lands the ball once its stretched lower edge reaches the surface. The arc isn't restarted here:
// it carries on into the squash, and UpdateBouncing makes the next jump.
void Ball::Fall() {
  Level* level = CurrentLevel();
  float bounce = level ? level->BouncePositionY() : 0.f;
  if (LocalY() - RadiusMax > bounce) return;
  state = BallState::Bouncing;
  bounceY = bounce;
  if (auto* e = expression.Get()) e->ExpressBounce();
  Layer* top = level ? level->TopLayer() : nullptr;
  if (top) {
    Fragment* f = top->HitFragment();
    // A touch that began during the fall doesn't smash, but holding it while landing on an
    // obstacle loses the run unless the shield is up. With no fragment under the ball nothing
    // happens.
    if (f && f->Type == FragmentType::Obstacle && Held() && !safe) {
      ShowCombo(false);
      if (Gameplay* g = gameplay.Get()) g->Lose();
    }
  }
}

void Ball::StopSmashing() {
  const Config* config = Config::Instance();
  if (!config) return;
  safe = false;
  FinishSmashing(*config);
}

// Ends a smash on the current top surface. `bounceY` must be updated before Jump reads it. A touch
// still held gives the low jump, so the next smash can begin sooner.
void Ball::FinishSmashing(const Config& c) {
  Level* level = CurrentLevel();
  state = BallState::Bouncing;
  bounceY = level ? level->BouncePositionY() : 0.f;
  Jump(c, Held() && !c.SafeInCombo());
  if (CameraController* cam = Camera()) cam->Follow(bounceY + 2.f);
}

void Ball::BreakTopLayer(const Config& c) {
  Gameplay* g = gameplay.Get();
  Level* level = CurrentLevel();
  // The score stops at its largest value instead of wrapping round.
  if (g) g->SetScore(Mathf::SaturatingAdd(g->Score(), 1));
  // Compares the ring count stored by Init with TopVisible as it is before this ring breaks: with
  // 50 rings the event goes out when TopVisible is 40.
  if (level && totalLayer == level->TopVisible + 10) {
    if (auto* bus = EventManager::Instance()) bus->Annouce(EventType::AvaibleItem);
  }
  if (superTime <= 0.f) {
    // With SuperCombo at 10 a ring adds 0.1. Nothing is added while the fire burns, since the
    // gauge then shows the time left.
    SetComboProgress(ComboProgress() + 1.f / static_cast<float>(c.SuperCombo));
    if (ComboProgress() >= 1.f) {
      superTime = c.SuperComboDuration;
      ShowCombo(true);
      if (auto* img = progressIndicator.Get()) img->SetColor({1, 0, 0, 1});
      if (auto* fx = fireFx.Get()) fx->Play();
      if (CameraController* cam = Camera()) cam->Shake(CameraController::kFireShake, CameraController::kFireShakeTime);
      Sfx("combo", 1.f);
      if (auto* s = SoundManager::Instance()) s->PlayFire(true);
    } else if (ComboProgress() >= c.LightComboThreshold) {
      ShowCombo(true);
      // A ring broken by a released smash also gets here, so the touch is checked again and only a
      // held one earns the shield.
      if (Held()) safe = true;
    }
  }
  // Broken rings stop turning with the tower under the controller's "Garbage".
  GameObject* garbage = g ? g->Garbage() : nullptr;
  if (level) level->BreakTopLayer(garbage ? garbage->transform() : nullptr, Sfx);
  Haptics::RingBroken();
  if (g) g->PlayRingBreak();
}

// ---- the frame ----

void Ball::UpdateFrame() {
  const Config* config = Config::Instance();
  if (!config) return;  // the run is quitting
  const Config& c = *config;
  const float dt = Time::smoothDeltaTime();
  switch (state) {
    case BallState::Freeze:
      return;
    case BallState::GoingUp:
      if (!UpdateGoingUp(c)) return;  // a smash starts: the gauge waits for the next frame
      break;
    case BallState::Falling:
      UpdateFalling(c);
      break;
    case BallState::Bouncing:
      UpdateBouncing(c);
      break;
    case BallState::Smashing:
      if (!UpdateSmashing(c, dt)) return;  // the contact ended the frame
      break;
  }
  UpdateGauge(c, dt);
}

// Returns false when a smash has begun, which keeps Smash's fixed stretch from being overwritten
// below.
bool Ball::UpdateGoingUp(const Config& c) {
  if (Step(c) < 0) {
    // Past the top of the arc: a held touch smashes, else the ball falls.
    if (Held() && !c.SafeInCombo()) {
      Smash();
      return false;
    }
    state = BallState::Falling;
    if (auto* e = expression.Get()) e->ExpressDown();
  }
  UpdateStretch(c);
  return true;
}

void Ball::UpdateFalling(const Config& c) {
  if (Step(c) < 0) Fall();
  UpdateStretch(c);
}

void Ball::UpdateBouncing(const Config& c) {
  const float d = Step(c);
  const float y = LocalY();
  if (y > bounceY + RadiusMax) {
    // Off the surface: on the way up the ball is going up again.
    UpdateStretch(c);
    if (d > 0) {
      state = BallState::GoingUp;
      if (auto* e = expression.Get()) e->ExpressUp();
    }
    return;
  }
  // Every bounce off the surface is a normal jump.
  if (y < bounceY + RadiusMin) {
    // Lifts the ball back to the deepest squash allowed and starts a new arc from there; without
    // the restart the next step would put it lower again.
    SetLocalY(bounceY + RadiusMin);
    Jump(c, false);
  }
  // Squashed against the surface.
  const float s = (LocalY() - bounceY) * 2.f;
  // The height is twice the distance from centre to surface, which keeps the lower edge resting on
  // the ring while the ball flattens and widens.
  SetScale({4 * RadiusNorm - s, s, 4 * RadiusNorm - s});
}

bool Ball::UpdateSmashing(const Config& c, float dt) {
  // The lower edge has reached the top surface of the top ring: resolve the contact.
  Level* level = CurrentLevel();
  // At most one ring is resolved per frame. If the smash goes on, the ball still makes its move
  // below in the same frame.
  if (level && level->BouncePositionY() > LocalY() - RadiusMin && !SmashThrough(c, *level)) return false;
  // SmashSpeed counts ring steps per second: 20 with a LayerStep of 0.5 and a frame of 0.02
  // seconds moves the ball 0.2.
  SetLocalY(LocalY() - c.SmashSpeed * dt * c.LayerStep);
  if (CameraController* cam = Camera()) cam->FollowDown(LocalY() + 5.f);
  return true;
}

// Settles one contact and returns whether the smash goes on. For an obstacle the order of the
// tests matters: a released touch bounces even during the fire, the fire comes before the shield
// so that the shield isn't spent, and only then is the run lost. A missing fragment is treated
// like glass.
bool Ball::SmashThrough(const Config& c, Level& level) {
  Layer* top = level.TopLayer();
  if (!top) {  // every ring is broken
    safe = false;
    FinishSmashing(c);
    ShowCombo(false);
    if (Gameplay* g = gameplay.Get()) g->Win();
    return false;
  }
  Fragment* f = top->HitFragment();
  const bool held = Held();
  if (f && f->Type == FragmentType::Obstacle) {
    if (!held) {  // the ball bounces off the obstacle
      safe = false;
      FinishSmashing(c);
      return false;
    }
    if (superTime > 0.f) {  // the fire breaks obstacle rings too
      BreakTopLayer(c);
      return true;
    }
    if (safe) {  // the shield takes the hit
      top->Punch();
      FinishSmashing(c);
      if (!c.SafeInCombo()) safe = false;
      return false;
    }
    ShowCombo(false);
    if (Gameplay* g = gameplay.Get()) g->Lose();
    return false;
  }
  if (!held) {  // the ball breaks the ring it lands on and bounces from that ring's surface
    safe = false;
    // The bounce is set up before the ring is broken, because afterwards the level would give the
    // surface of the ring below.
    FinishSmashing(c);
    BreakTopLayer(c);
    return false;
  }
  BreakTopLayer(c);
  return true;
}

void Ball::UpdateGauge(const Config& c, float dt) {
  if (superTime > 0.f) {
    superTime -= dt;
    // With a duration of 3 and 1.5 seconds left the gauge stands at one half.
    SetComboProgress(superTime / c.SuperComboDuration);
    if (superTime <= 0.f) {  // the fire goes out
      if (auto* fx = fireFx.Get()) fx->Stop();
      ShowCombo(false);
      if (auto* img = progressIndicator.Get()) img->SetColor({1, 1, 1, 1});
      // A touch still held as the fire ends leaves the shield up, so an obstacle directly after it
      // doesn't lose the run.
      safe = Held();
      if (auto* s = SoundManager::Instance()) s->PlayFire(false);
    }
  } else if (state != BallState::Smashing && ComboProgress() > 0.f) {
    // The gauge drains only between smashes. At a ComboDimSpeed of 0.5 a full one lasts two
    // seconds.
    SetComboProgress(ComboProgress() - c.ComboDimSpeed * dt);
    if (ComboProgress() <= 0.f) {
      SetComboProgress(0.f);
      ShowCombo(false);
    }
  }
}

// ---- level start, revive, explosion ----

void Ball::Init(Gameplay& controller) {
  // The level, the camera and the touch are all reached through this reference, so it is set
  // before anything asks for them.
  gameplay = &controller;
  const Config* config = Config::Instance();
  if (!config) return;  // the run is quitting
  const Config& c = *config;
  Level* level = CurrentLevel();
  totalLayer = level ? static_cast<int>(level->Layers.size()) : 0;
  SetComboProgress(0.f);
  ShowCombo(false);
  RadiusNorm = c.BallRadius;
  RadiusMin = c.BallRadius * MIN_STRETCH;
  RadiusMax = c.BallRadius * MAX_STRETCH;

  Profile* profile = Profile::Instance();
  const ringfall::BallSkin* skin = profile ? profile->BallSkin() : nullptr;
  std::string asset = BallAssetName();
  // The previous model goes first, since Init may run again with another skin. If the template is
  // missing, the error is logged and the rest of the setup still runs.
  if (auto* old = model.Get()) Destroy(old->gameObject());
  GameObject* tmpl = Resources::Load<GameObject>(asset);
  if (!tmpl) {
    Debug::LogError("Ball: the model template '" + asset + "' is missing");
  } else {
    GameObject* m = Instantiate(tmpl, transform());
    m->transform()->SetLocalScale({1, 1, 1});
    m->transform()->SetLocalPosition({0, 0, 0});
    m->transform()->SetLocalRotation(Quaternion::Identity());
    model = m->transform();
    expression = m->GetComponentInChildren<BallExpression>(true);
  }
  SetScale(Vector3::One() * RadiusNorm * 2.f);

  std::shared_ptr<Material> shardMaterial;
  if (skin) {
    shardMaterial = Engine::Current().resources().LoadShared<Material>("Materials/" + skin->material);
    if (!shardMaterial) Debug::LogError("Ball: the material 'Materials/" + skin->material + "' is missing");
  }
  // The pieces are put away inactive, without collisions and turned at random, ready for Explode.
  for (auto& part : ballParts) {
    Rigidbody* rb = part.Get();
    if (!rb) continue;
    rb->gameObject()->SetActive(false);
    rb->SetDetectCollisions(false);
    if (auto* mr = rb->gameObject()->GetComponent<MeshRenderer>(); mr && shardMaterial)
      mr->SetSharedMaterial(shardMaterial);
    rb->transform()->SetLocalRotation(Random::rotationUniform());
  }
  if (auto* tr = trail.Get()) {
    tr->SetStartWidth(c.BallRadius * 1.6f);
    tr->SetEndWidth(c.BallRadius * 0.5f);
    Color col = skin ? skin->color : Color::White();
    tr->SetStartColor(col);
    tr->SetEndColor({col.r, col.g, col.b, 0.f});
  }
}

void Ball::Play() {
  const Config* config = Config::Instance();
  if (!config) return;  // the run is quitting
  const Config& c = *config;
  Level* level = CurrentLevel();
  scale = transform()->localScale();
  // Read from the level before Jump, which starts the arc at this height.
  bounceY = level ? level->BouncePositionY() : 0.f;
  Jump(c, false);
  Vector3 p = transform()->localPosition();
  oldPos = {p.x, bounceY + RadiusMin, p.z};
  // The next step puts the ball on its new arc anyway; being there already keeps the
  // trail from drawing a streak from wherever the ball was.
  transform()->SetLocalPosition(oldPos);
  // Cleared after the move, so that points recorded on the way here go as well.
  if (auto* tr = trail.Get()) tr->Clear();
  state = BallState::GoingUp;
  if (auto* e = expression.Get()) e->ExpressUp();
}

// Undoes Explode: the model shows again and the pieces return to the centre, hidden. The new arc
// starts from the stored `bounceY`.
void Ball::Revive() {
  const Config* config = Config::Instance();
  if (!config) return;  // the run is quitting
  const Config& c = *config;
  state = BallState::Bouncing;
  Jump(c, false);
  if (auto* m = model.Get()) m->gameObject()->SetActive(true);
  for (auto& part : ballParts) {
    Rigidbody* rb = part.Get();
    if (!rb) continue;
    rb->transform()->SetLocalPosition({0, 0, 0});
    rb->gameObject()->SetActive(false);
  }
}

void Ball::Explode() {
  Level* level = CurrentLevel();
  Layer* top = level ? level->TopLayer() : nullptr;
  // Nothing bursts while the shield is up or when no ring is left for the pieces to fall on.
  if (safe || !top) return;
  if (auto* m = model.Get()) m->gameObject()->SetActive(false);
  top->AddCollider();
  for (auto& part : ballParts) {
    Rigidbody* rb = part.Get();
    if (!rb) continue;
    rb->transform()->SetLocalPosition({0, 1, 0});
    // Woken before the push, as an inactive body takes no part in the physics.
    rb->gameObject()->SetActive(true);
    rb->SetDetectCollisions(true);
    float x = Random::Range(-80.f, 80.f);
    float y = Random::Range(150.f, 200.f);
    float z = Random::Range(-80.f, 80.f);
    rb->AddForce({x, y, z});
    float n = static_cast<float>(Random::Range(60, 120));
    rb->AddTorque({n, n, n});
  }
  Sfx("broken", 1.f);
}

}  // namespace ringfall
