#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "support/EngineFixture.h"

using namespace ringfall::platform;

namespace {

std::shared_ptr<Mesh> Box(Vector3 half) {
  auto m = std::make_shared<Mesh>("box");
  std::vector<Vector3> v;
  for (int i = 0; i < 8; ++i)
    v.push_back({i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z});
  m->SetVertices(v);
  m->SetTriangles({0, 2, 1, 1, 2, 3});
  return m;
}

class PhysicsTest : public ringfall::testing::EngineTest {
 protected:
  // 50 frames of 0.02 s: exactly one physics step per frame.
  PhysicsTest() {
    seed = 1;
    frameTime = 0.02;
  }

  GameObject* Body(Vector3 pos, bool kinematic, std::shared_ptr<Mesh> collider = nullptr) {
    GameObject* go = CreateObject("body");
    go->transform()->SetPosition(pos);
    if (collider) {
      go->AddComponent<MeshFilter>(collider);
      go->AddComponent<MeshCollider>();
    }
    go->AddComponent<Rigidbody>()->SetIsKinematic(kinematic);
    return go;
  }
  PhysicsWorld& World() { return *PhysicsWorld::Current(); }
};

TEST_F(PhysicsTest, DynamicBodyFallsWithGravityInFixedSteps) {
  GameObject* go = Body({0, 0, 0}, false);
  Frames(50);
  EXPECT_EQ(World().StepCount(), 50);
  Rigidbody* rb = go->GetComponent<Rigidbody>();
  EXPECT_NEAR(rb->velocity().y, -9.81f, 0.01f);
  // Semi-implicit Euler over 50 steps of 0.02 s: 9.81 * 0.02^2 * (1 + 2 + ... + 50).
  EXPECT_NEAR(go->transform()->position().y, -9.81f * 0.0004f * 1275.f, 0.01f);
}

TEST_F(PhysicsTest, BodiesUnderMovedParentsLandWhereTheSimulationPutsThem) {
  // Pieces of one turned, scaled, shifted parent, and a falling body with falling
  // bodies of its own inside: each must fall straight down in the world.
  GameObject* parent = CreateObject("parent");
  parent->transform()->SetPosition({4, 1, -2});
  parent->transform()->SetRotation(Quaternion::Euler({10, 70, -25}));
  parent->transform()->SetLocalScale({2, 0.5f, 3});
  std::vector<GameObject*> bodies;
  for (Vector3 at : {Vector3{1, 0, 0}, Vector3{0, 2, 1}}) {
    GameObject* piece = Body(at, false);
    piece->transform()->SetParent(parent->transform());
    bodies.push_back(piece);
  }
  // A body made before its falling parent is dragged along by the parent's own move
  // (the simulation knows nothing of the hierarchy); one made after it lands right.
  GameObject* early = Body({-3, 6, 1}, false);
  GameObject* outer = Body({-3, 5, 0}, false);
  outer->transform()->SetParent(parent->transform());
  outer->transform()->SetRotation(Quaternion::Euler({0, 30, 0}));
  early->transform()->SetParent(outer->transform());
  GameObject* inner = Body({-3, 7, 1}, false);
  inner->transform()->SetParent(outer->transform());
  bodies.push_back(outer);
  bodies.push_back(inner);

  std::vector<Vector3> start;
  std::vector<Quaternion> turn;
  for (GameObject* b : bodies) {
    start.push_back(b->transform()->position());
    turn.push_back(b->transform()->rotation());
  }
  Frames(50);
  const float fall = 9.81f * 0.0004f * 1275.f;
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(i);
    Vector3 p = bodies[i]->transform()->position();
    EXPECT_NEAR(p.x, start[i].x, 1e-3f);
    EXPECT_NEAR(p.y, start[i].y - fall, 1e-3f);
    EXPECT_NEAR(p.z, start[i].z, 1e-3f);
    EXPECT_NEAR(std::fabs(Quaternion::Dot(bodies[i]->transform()->rotation(), turn[i])), 1.f, 1e-4f);
  }
}

// The parents' poses are kept from step to step: a parent (or a transform above
// it) that moves, turns, grows or changes parent between steps must be seen.
TEST_F(PhysicsTest, PiecesFallStraightWhileTheTransformsAboveThemChange) {
  GameObject* top = CreateObject("top");
  GameObject* other = CreateObject("other");
  other->transform()->SetPosition({0, -3, 1});
  GameObject* parent = CreateObject("parent");
  parent->transform()->SetParent(top->transform());
  GameObject* piece = Body({1, 2, 3}, false);
  piece->transform()->SetParent(parent->transform());
  auto* rb = piece->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetVelocity({0, -1, 0});
  const std::function<void()> changes[] = {
      [&] { top->transform()->SetPosition({5, 0, 0}); },
      [&] { top->transform()->SetRotation(Quaternion::Euler({0, 90, 0})); },
      [&] { parent->transform()->SetLocalScale({2, 3, 1}); },
      [&] { parent->transform()->SetParent(other->transform(), false); },
  };
  // The simulation knows nothing of the hierarchy: the piece goes on from where it
  // was in the world, wherever its parents went.
  Vector3 expected = piece->transform()->position();
  for (const auto& change : changes) {
    Frames(3);
    change();
    Frames(1);
    expected.y -= 0.08f;
    EXPECT_NEAR(Vector3::Distance(piece->transform()->position(), expected), 0.f, 1e-4f);
  }
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndIgnoresForces) {
  GameObject* go = Body({1, 2, 3}, true);
  Rigidbody* rb = go->GetComponent<Rigidbody>();
  rb->AddForce({1000, 0, 0});
  Frames(10);
  EXPECT_EQ(go->transform()->position(), (Vector3{1, 2, 3}));
  // Made dynamic later, it does not receive the force given while kinematic.
  rb->SetIsKinematic(false);
  rb->SetUseGravity(false);
  Frames(5);
  EXPECT_NEAR(rb->velocity().x, 0.f, 1e-5f);
}

TEST_F(PhysicsTest, ForceAndTorqueActForOneFixedStep) {
  GameObject* go = Body({0, 0, 0}, false);
  Rigidbody* rb = go->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetMass(2.f);
  rb->SetAngularDrag(0.f);
  rb->AddForce({100, 0, 0});
  Frames(1);
  EXPECT_NEAR(rb->velocity().x, 100.f * 0.02f / 2.f, 1e-4f);
  Frames(10);
  EXPECT_NEAR(rb->velocity().x, 1.f, 1e-4f);
  EXPECT_NEAR(go->transform()->position().x, 11 * 0.02f, 1e-3f);

  rb->AddTorque({0, 1000, 0});
  Frames(1);
  // A large torque spins the body up to the angular speed limit, not beyond.
  EXPECT_NEAR(rb->angularVelocity().Magnitude(), rb->maxAngularVelocity(), 1e-3f);
  EXPECT_GT(rb->angularVelocity().y, 0.f);
}

TEST_F(PhysicsTest, BodiesOfInactiveObjectsAreOutOfTheWorldAndDestroyedOnesGone) {
  GameObject* a = Body({0, 0, 0}, true);
  GameObject* b = Body({0, 5, 0}, false);
  EXPECT_EQ(World().BodyCount(), 2);
  a->SetActive(false);
  EXPECT_FALSE(a->GetComponent<Rigidbody>()->IsInWorld());
  EXPECT_EQ(World().BodyCount(), 1);
  // A dynamic body that is switched off does not fall meanwhile.
  b->SetActive(false);
  Frames(10);
  EXPECT_EQ(b->transform()->position().y, 5.f);
  b->SetActive(true);
  a->SetActive(true);
  EXPECT_EQ(World().BodyCount(), 2);
  Destroy(a);
  Frames(1);
  EXPECT_EQ(World().BodyCount(), 1);
  // A parent switched off takes its children's bodies out too.
  GameObject* parent = CreateObject("parent");
  b->transform()->SetParent(parent->transform());
  parent->SetActive(false);
  EXPECT_EQ(World().BodyCount(), 0);
}

TEST_F(PhysicsTest, ABoxLandsOnAStaticColliderUnlessItsCollisionsAreOff) {
  auto slab = Box({5, 0.5f, 5});
  GameObject* floor = CreateObject("floor");
  floor->AddComponent<MeshFilter>(slab);
  floor->AddComponent<MeshCollider>();  // no body: static
  GameObject* box = Body({0, 3, 0}, false, Box({0.5f, 0.5f, 0.5f}));
  GameObject* ghost = Body({3, 3, 0}, false, Box({0.5f, 0.5f, 0.5f}));
  ghost->GetComponent<Rigidbody>()->SetDetectCollisions(false);
  Frames(150);
  EXPECT_NEAR(box->transform()->position().y, 1.0f, 0.08f);
  EXPECT_LT(ghost->transform()->position().y, -20.f);
}

TEST_F(PhysicsTest, ACollidersAddedToAKinematicBodyMakeItSolid) {
  auto slab = Box({5, 0.5f, 5});
  GameObject* floor = Body({0, 0, 0}, true);
  floor->AddComponent<MeshFilter>(slab);
  GameObject* box = Body({0, 3, 0}, false, Box({0.5f, 0.5f, 0.5f}));
  Frames(10);
  floor->AddComponent<MeshCollider>();
  Frames(150);
  EXPECT_NEAR(box->transform()->position().y, 1.0f, 0.08f);
}

// A body that touches nothing (no collider) moves on an integration of its own;
// it must move exactly as far, and turn as much, as the simulation moves a body
// that has a shape but meets nothing.
TEST_F(PhysicsTest, ABodyThatTouchesNothingMovesAsTheSimulationWouldMoveIt) {
  GameObject* plain = Body({0, 2, 0}, false);
  GameObject* simulated = Body({0, 2, 0}, false, Box({0.5f, 0.5f, 0.5f}));
  simulated->GetComponent<Rigidbody>()->SetDetectCollisions(false);
  for (GameObject* go : {plain, simulated}) {
    go->transform()->SetRotation(Quaternion::Euler({20, 40, 0}));
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetDrag(0.3f);
    rb->SetAngularDrag(0.2f);
    rb->SetVelocity({3, 6, -1});
    rb->SetAngularVelocity({5, 1, 4});  // past the speed limit of 7: slowed down after the first step
  }
  for (int frame = 1; frame <= 60; ++frame) {
    Frames(1);
    SCOPED_TRACE(frame);
    Transform* a = plain->transform();
    Transform* b = simulated->transform();
    ASSERT_NEAR(Vector3::Distance(a->position(), b->position()), 0.f, 1e-4f);
    ASSERT_NEAR(std::fabs(Quaternion::Dot(a->rotation(), b->rotation())), 1.f, 1e-5f);
    ASSERT_NEAR(Vector3::Distance(plain->GetComponent<Rigidbody>()->velocity(),
                                  simulated->GetComponent<Rigidbody>()->velocity()),
                0.f, 1e-4f);
  }
  const float spin = plain->GetComponent<Rigidbody>()->angularVelocity().Magnitude();
  EXPECT_LT(spin, 7.f);  // slowed to the limit, then damped
  EXPECT_GT(spin, 4.f);
}

// A piece that gets a collider in flight goes on from where it is, as fast, and
// from then on meets what is in its way; without it, it falls on by itself.
TEST_F(PhysicsTest, APieceGivenAColliderInFlightGoesOnAndLands) {
  GameObject* floor = CreateObject("floor");
  floor->AddComponent<MeshFilter>(Box({5, 0.5f, 5}));
  floor->AddComponent<MeshCollider>();
  GameObject* piece = Body({0, 6, 0}, false);
  piece->AddComponent<MeshFilter>(Box({0.5f, 0.5f, 0.5f}));
  Frames(20);
  const float fallen = 9.81f * 0.0004f * 210.f;  // 20 steps
  EXPECT_NEAR(piece->transform()->position().y, 6.f - fallen, 1e-3f);
  auto* rb = piece->GetComponent<Rigidbody>();
  const float speed = rb->velocity().y;
  EXPECT_NEAR(speed, -9.81f * 0.4f, 1e-3f);
  piece->AddComponent<MeshCollider>();
  Frames(1);
  EXPECT_NEAR(rb->velocity().y, speed - 9.81f * 0.02f, 1e-3f);
  Frames(150);
  EXPECT_NEAR(piece->transform()->position().y, 1.0f, 0.08f);
  piece->GetComponent<MeshCollider>()->SetEnabled(false);
  Frames(30);
  EXPECT_LT(piece->transform()->position().y, 0.f);
}

TEST_F(PhysicsTest, BodiesOfOneMeshAtOneScaleShareOneShape) {
  auto wedge = Box({1, 0.5f, 0.3f});
  for (int i = 0; i < 40; ++i) Body({0, static_cast<float>(i), 0}, true, wedge);
  GameObject* big = Body({0, 0, 0}, true, wedge);
  big->transform()->SetLocalScale({2, 1, 2});
  EXPECT_EQ(World().BodyCount(), 41);
  EXPECT_EQ(World().ShapeCount(), 2);
}

TEST_F(PhysicsTest, AnObjectSwitchedOnAndOffWithinAFrameNeverEntersTheWorld) {
  GameObject* go = Body({0, 0, 0}, true);
  go->SetActive(false);
  Frames(1);
  EXPECT_FALSE(go->GetComponent<Rigidbody>()->IsInWorld());
  EXPECT_EQ(World().BodyCount(), 0);
}

}  // namespace
