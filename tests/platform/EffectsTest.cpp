// Trails and particles simulated headless: what they record and emit frame by
// frame, and that the same seed gives the same particles.
#include <gtest/gtest.h>

#include "platform/effects/ParticleSystem.h"
#include "platform/effects/SpriteRenderer.h"
#include "platform/effects/TrailRenderer.h"
#include "support/EngineFixture.h"

namespace ringfall::platform {
namespace {

using testing::EngineTest;
using EffectsTest = EngineTest;

TEST_F(EffectsTest, TrailDropsPointsApartAndForgetsOldOnes) {
  GameObject* ball = engine->CreateObject("Ball");
  auto* trail = ball->AddComponent<TrailRenderer>();
  trail->SetTime(0.25f);
  trail->SetMinVertexDistance(0.5f);
  // Moves 0.1 a frame: a point every 5 frames.
  for (int i = 0; i < 12; ++i) {
    ball->transform()->SetPosition({0, -0.1f * static_cast<float>(i), 0});
    Frames(1);
  }
  std::vector<Vector3> pts = trail->Positions();
  ASSERT_EQ(pts.size(), 4u);  // dropped at frames 0, 5, 10, plus the head
  EXPECT_NEAR(pts[1].y, -0.5f, 1e-5f);
  EXPECT_NEAR(pts.back().y, -1.1f, 1e-5f);
  std::vector<float> ages = trail->Ages();
  EXPECT_FLOAT_EQ(ages.back(), 0.f);
  EXPECT_NEAR(ages[0], (11.f / 60.f) / 0.25f, 1e-3f);
  EXPECT_FLOAT_EQ(trail->WidthAt(0.f), trail->startWidth());
  // Standing still: after `time` only the newest point and the head remain, then just one.
  Frames(16);
  EXPECT_EQ(trail->Positions().size(), 1u);
  // Not emitting: no head, no new points, the last ones fade out.
  trail->SetEmitting(false);
  Frames(16);
  EXPECT_TRUE(trail->Positions().empty());
  trail->SetEmitting(true);
  ball->transform()->SetPosition({5, 0, 0});
  trail->Clear();
  Frames(1);
  EXPECT_EQ(trail->Positions().size(), 1u);
}

TEST_F(EffectsTest, BurstsRatesLifetimesAndStopping) {
  GameObject* obj = engine->CreateObject("Confetti");
  auto* ps = obj->AddComponent<ParticleSystem>();
  EXPECT_TRUE(ps->isPlaying());  // plays on awake
  ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  ps->main.loop = false;
  ps->main.duration = 1.f;
  ps->main.startLifetime = 0.5f;
  ps->emission.rateOverTime = 0.f;
  ps->emission.bursts = {{0.f, 40}, {0.5f, 10}};
  ps->Play();
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 40);
  Frames(29);  // 0.5 s: the first burst is gone, the second just born
  EXPECT_EQ(ps->particleCount(), 10);
  Frames(35);  // cycle over, particles gone: a one-shot stops by itself
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isStopped());

  // Rate over time: 60 a second for one second, then Stop keeps the live ones.
  ps->main.loop = true;
  ps->main.startLifetime = 10.f;
  ps->emission.bursts.clear();
  ps->emission.rateOverTime = 60.f;
  ps->Play();
  Frames(60);
  EXPECT_NEAR(ps->particleCount(), 60, 1);
  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  Frames(10);
  EXPECT_NEAR(ps->particleCount(), 60, 1);
  EXPECT_TRUE(ps->IsAlive());
  ps->main.maxParticles = 5;
  ps->Clear();
  ps->Emit(20);
  EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(EffectsTest, WorldSpaceParticlesStayBehindAMovingEmitter) {
  GameObject* ball = engine->CreateObject("Fire");
  auto* ps = ball->AddComponent<ParticleSystem>();
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->main.startSpeed = 0.f;
  ps->main.startLifetime = 5.f;
  ps->emission.rateOverTime = 0.f;
  ps->emission.rateOverDistance = 10.f;  // one every 0.1 units
  ps->shape.enabled = false;
  for (int i = 1; i <= 10; ++i) {
    ball->transform()->SetPosition({0, -0.2f * static_cast<float>(i), 0});
    Frames(1);
  }
  // 1.8 units moved after the first frame (the first frame only sets the start).
  EXPECT_NEAR(ps->particleCount(), 18, 1);
  float highest = -100, lowest = 100;
  for (const Particle& p : ps->particles()) {
    highest = std::max(highest, p.position.y);
    lowest = std::min(lowest, p.position.y);
  }
  EXPECT_GT(highest, -0.45f);  // spread along the path, not all at the ball
  EXPECT_LT(lowest, -1.85f);
  EXPECT_EQ(ps->SimulationToWorld().MultiplyPoint({1, 2, 3}), (Vector3{1, 2, 3}));
}

TEST_F(EffectsTest, GravityColourAndSizeOverLifetime) {
  auto* ps = engine->CreateObject("P")->AddComponent<ParticleSystem>();
  ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  ps->main.startSpeed = 0.f;
  ps->main.gravityModifier = 1.f;
  ps->main.startLifetime = 2.f;
  ps->main.startColor = {1, 0.5f, 0, 1};
  ps->overLifetime.colorEnabled = true;
  ps->overLifetime.sizeEnabled = true;
  ps->shape.enabled = false;
  ps->Emit(1);
  ps->Simulate(1.f);
  const Particle& p = ps->particles().at(0);
  EXPECT_NEAR(p.position.y, -9.81f, 1e-3f);  // one explicit step
  Color c = ps->ColorOf(p);
  EXPECT_NEAR(c.a, 0.5f, 1e-5f);
  EXPECT_NEAR(c.g, 0.5f, 1e-5f);
  EXPECT_NEAR(ps->SizeOf(p), 0.5f, 1e-5f);
}

TEST_F(EffectsTest, SameSeedSameParticles) {
  auto run = [this](uint32_t seed) {
    Restart(seed);
    auto* ps = engine->CreateObject("Confetti")->AddComponent<ParticleSystem>();
    ps->main.colorMode = ParticleColorMode::RandomHue;
    ps->main.startSpeed = {2.f, 6.f};
    ps->shape.shapeType = ParticleShapeType::Sphere;
    ps->renderer.flutter = true;
    Frames(30);
    std::vector<float> out;
    for (const Particle& p : ps->particles())
      out.insert(out.end(), {p.position.x, p.position.y, p.color.r, p.flutterPhase});
    return out;
  };
  auto a = run(7), b = run(7), c = run(8);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(SpriteRendererQuad, SizedByPixelsPerUnitAroundThePivot) {
  auto tex = Texture2D::Create(200, 100);
  SpriteRenderer sr;
  Vector3 c[4];
  EXPECT_FALSE(sr.LocalCorners(c));
  sr.SetSprite(Sprite::Create(tex, Rect{0, 0, 200, 100}, {0.f, 0.5f}, 100.f));
  ASSERT_TRUE(sr.LocalCorners(c));
  EXPECT_EQ(c[0], (Vector3{0, -0.5f, 0}));
  EXPECT_EQ(c[2], (Vector3{2, 0.5f, 0}));
}

}  // namespace
}  // namespace ringfall::platform
