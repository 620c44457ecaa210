#include <gtest/gtest.h>
#include <cmath>
#include <functional>

#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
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
      [&] {
        top->transform()->SetPosition({5, 0, 0});
      },
      [&] {
        top->transform()->SetRotation(Quaternion::Euler({0, 90, 0}));
      },
      [&] {
        parent->transform()->SetLocalScale({2, 3, 1});
      },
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
  // Given a collider again it lands on the next floor down; with the collider gone it falls on.
  piece->GetComponent<MeshCollider>()->SetEnabled(true);
  floor->transform()->SetPosition({0, piece->transform()->position().y - 3.f, 0});
  Frames(150);
  const float landed = piece->transform()->position().y;
  EXPECT_NEAR(landed, floor->transform()->position().y + 1.f, 0.08f);
  Destroy(piece->GetComponent<MeshCollider>());
  Frames(30);
  EXPECT_LT(piece->transform()->position().y, landed - 1.f);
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

// ---- flights: bodies that touch nothing, worked out from their start ----

// A twin kept stepped: a body pushed step after step (here by nothing) is
// integrated at every step, as every body was before any flew.
struct Twins {
  GameObject* flying;
  GameObject* stepped;
  void Push(const std::function<void(Rigidbody*)>& push) const {
    push(flying->GetComponent<Rigidbody>());
    push(stepped->GetComponent<Rigidbody>());
  }
  void KeepStepping() const { stepped->GetComponent<Rigidbody>()->AddForce({0, 0, 0}); }
  float PlaceApart() const {
    return Vector3::Distance(flying->transform()->position(), stepped->transform()->position());
  }
  float TurnApart() const {
    return 1.f - std::fabs(Quaternion::Dot(flying->transform()->rotation(), stepped->transform()->rotation()));
  }
};

class FlightTest : public PhysicsTest {
 protected:
  // Two like pieces of a ring under a parent: kinematic until the test lets them go.
  Twins MakeTwins(Vector3 at) {
    GameObject* ring = CreateObject("ring");
    ring->transform()->SetPosition({0.5f, 3, -1});
    ring->transform()->SetRotation(Quaternion::Euler({0, 35, 0}));
    Twins t{};
    for (GameObject** piece : {&t.flying, &t.stepped}) {
      *piece = CreateObject("piece");
      (*piece)->transform()->SetParent(ring->transform());
      (*piece)->transform()->SetLocalPosition(at);
      (*piece)->transform()->SetLocalRotation(Quaternion::Euler({10, 80, -30}));
      (*piece)->AddComponent<MeshFilter>(Box({0.9f, 0.1f, 0.4f}));
      (*piece)->AddComponent<Rigidbody>()->SetIsKinematic(true);
    }
    Frames(1);
    return t;
  }
};

struct FlightCase {
  const char* name;
  float drag, angularDrag;
  bool gravity;
  Vector3 force, torque;  // given as the piece is let go
  int frames;
};

// Over a piece's second (and past the length of a flight's series), the place
// and turn worked out from the start are those of the steps, to a few float
// roundings.
TEST_F(FlightTest, AFlightWorkedOutFromItsStartFollowsTheSteppedPath) {
  const FlightCase cases[] = {
      // Let go as a ring breaks: spun past the limit, slowed to it, then damped.
      {"a ring's piece", 0.f, 0.05f, true, {600, 200, 400}, {-150, 200, 90}, 50},
      {"damped both ways", 0.3f, 0.2f, true, {-300, 500, 100}, {20, -10, 5}, 50},
      {"no gravity, no spin", 0.f, 0.f, false, {0, 0, 250}, {0, 0, 0}, 50},
      {"all damped at once", 1.f, 1.f, true, {100, 100, 0}, {50, 0, 0}, 50},
      {"longer than its series", 0.01f, 0.f, false, {30, 0, -10}, {0, 2, 1}, 1100},
  };
  for (const FlightCase& c : cases) {
    SCOPED_TRACE(c.name);
    Twins t = MakeTwins({1.2f, 0.3f, -0.4f});
    const Vector3 start = t.flying->transform()->position();
    t.Push([&](Rigidbody* rb) {
      rb->SetDrag(c.drag);
      rb->SetAngularDrag(c.angularDrag);
      rb->SetUseGravity(c.gravity);
      rb->SetIsKinematic(false);
      rb->AddForce(c.force);
      rb->AddTorque(c.torque);
    });
    for (int frame = 1; frame <= c.frames; ++frame) {
      t.KeepStepping();
      Frames(1);
      SCOPED_TRACE(frame);
      ASSERT_EQ(World().FlightCount(), frame == 1 ? 2 : 1);  // from the second push on, the twin is stepped
      ASSERT_LT(t.PlaceApart(), 2e-5f);
      ASSERT_LT(t.TurnApart(), 1e-6f);
    }
    EXPECT_GT(Vector3::Distance(t.flying->transform()->position(), start), 0.1f);
    auto* flying = t.flying->GetComponent<Rigidbody>();
    auto* stepped = t.stepped->GetComponent<Rigidbody>();
    EXPECT_LT(Vector3::Distance(flying->velocity(), stepped->velocity()), 1e-5f);
    EXPECT_LT(Vector3::Distance(flying->angularVelocity(), stepped->angularVelocity()), 1e-5f);
    Destroy(t.flying->transform()->parent()->gameObject());
    Frames(1);
  }
}

// Whatever a body in flight is told, it takes from where it is, as a stepped one does.
TEST_F(FlightTest, AFlightPushedOrChangedGoesOnFromWhereItIs) {
  Twins t = MakeTwins({-1.f, 0.2f, 0.7f});
  t.Push([](Rigidbody* rb) {
    rb->SetIsKinematic(false);
    rb->AddForce({-600, 200, 400});
    rb->AddTorque({120, 200, -60});
  });
  const std::function<void(Rigidbody*)> changes[] = {
      [](Rigidbody* rb) {
        rb->AddForce({0, 300, 0});
      },
      [](Rigidbody* rb) {
        rb->AddTorque({0, 0, 0.5f}, ForceMode::Impulse);
      },
      [](Rigidbody* rb) {
        rb->SetVelocity({-2, 1, 0});
      },
      [](Rigidbody* rb) {
        rb->SetAngularVelocity({0, 3, 0});
      },
      [](Rigidbody* rb) {
        rb->SetDrag(0.5f);
        rb->SetAngularDrag(0.5f);
      },
      [](Rigidbody* rb) { rb->SetMaxAngularVelocity(1.f); },
      [](Rigidbody* rb) { rb->SetUseGravity(false); },
      [](Rigidbody* rb) {
        rb->SetMass(3.f);
        rb->AddForce({100, 0, 0}, ForceMode::Impulse);
      },
  };
  auto fly = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      t.KeepStepping();
      Frames(1);
      ASSERT_LT(t.PlaceApart(), 2e-5f);
      ASSERT_LT(t.TurnApart(), 1e-6f);
      // Asked in flight, a body tells the velocities of the step it is at.
      ASSERT_LT(Vector3::Distance(t.flying->GetComponent<Rigidbody>()->velocity(),
                                  t.stepped->GetComponent<Rigidbody>()->velocity()),
                1e-5f);
    }
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    fly(6);
    t.Push(changes[i]);
  }
  fly(6);
  World().SetGravity({0, -2, 0});
  t.Push([](Rigidbody* rb) { rb->SetUseGravity(true); });
  fly(10);
  EXPECT_LE(t.flying->GetComponent<Rigidbody>()->angularVelocity().Magnitude(), 1.f + 1e-5f);  // the new limit
}

// A run that draws nothing (the bot, the tools): a piece that only shows itself
// is not placed in flight, yet knows how fast it goes; given a child, it is.
TEST_F(PhysicsTest, InARunThatDrawsNothingAPieceInFlightIsNotPlaced) {
  GameObject* camera = CreateObject("camera");
  camera->AddComponent<Camera>();
  auto shown = [&](GameObject* go) {
    go->AddComponent<MeshFilter>(Box({0.5f, 0.5f, 0.5f}));
    go->AddComponent<MeshRenderer>();
    return go;
  };
  GameObject* piece = shown(Body({0, 0, 10}, false));
  GameObject* plain = Body({0, 0, 10}, false);
  for (GameObject* go : {piece, plain}) {
    go->GetComponent<Rigidbody>()->SetVelocity({1, 2, 0});
    go->GetComponent<Rigidbody>()->SetAngularVelocity({0, 0, 3});
  }
  Frames(1);
  const Vector3 left = piece->transform()->position();
  Frames(20);
  EXPECT_EQ(piece->transform()->position(), left);
  EXPECT_GT(Vector3::Distance(plain->transform()->position(), left), 0.3f);
  EXPECT_LT(
      Vector3::Distance(piece->GetComponent<Rigidbody>()->velocity(), plain->GetComponent<Rigidbody>()->velocity()),
      1e-6f);
  CreateObject("spark")->transform()->SetParent(piece->transform(), false);
  Frames(1);
  EXPECT_LT(Vector3::Distance(piece->transform()->position(), plain->transform()->position()), 1e-5f);
}

// A backend that says it draws (and draws nothing): the cameras look.
class DrawingBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  bool IsHeadless() const override { return false; }
};

class SightTest : public PhysicsTest {
 protected:
  std::unique_ptr<Backend> MakeBackend(EngineOptions& options) override {
    auto backend = std::make_unique<DrawingBackend>(options.fixedFrameTime);
    script = backend.get();
    return backend;
  }
};

// In a drawn run a piece is placed while a camera that draws its layer may see
// it, where it is or where it was last placed; out of sight it is left where it
// was, unless it has children.
TEST_F(SightTest, APieceOutOfSightIsLeftWhereItWasLastPlaced) {
  GameObject* eye = CreateObject("camera");  // at the origin, looking along +z
  auto* camera = eye->AddComponent<Camera>();
  camera->SetAspect(1.f);  // 60 degrees both ways
  GameObject* piece = Body({0, 0, 10}, false);
  piece->AddComponent<MeshFilter>(Box({0.5f, 0.5f, 0.5f}));
  piece->AddComponent<MeshRenderer>();
  GameObject* truth = Body({0, 0, 10}, false);  // not drawn: placed at every step
  for (GameObject* go : {piece, truth}) {
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({20, 0, 0});
    rb->SetAngularVelocity({0, 2, 0});
  }
  auto placedRight = [&] {
    return Vector3::Distance(piece->transform()->position(), truth->transform()->position()) < 1e-5f &&
           std::fabs(Quaternion::Dot(piece->transform()->rotation(), truth->transform()->rotation())) > 1.f - 1e-6f;
  };
  auto look = [&](Vector3 from, uint32_t mask = 0xFFFFFFFFu) {
    eye->transform()->SetPosition(from);
    camera->cullingMask = mask;
  };
  Frames(5);
  EXPECT_TRUE(placedRight());

  // Past the right edge of the view (at x = 5.8 on the piece's way, its box and
  // room around it past 7.5) the piece is left behind.
  Frames(40);
  const Vector3 left = piece->transform()->position();
  EXPECT_GT(left.x, 6.f);
  EXPECT_LT(left.x, 9.f);
  EXPECT_GT(truth->transform()->position().x, 17.f);
  Frames(1);
  EXPECT_EQ(piece->transform()->position(), left);
  EXPECT_LT(Vector3::Distance(piece->GetComponent<Rigidbody>()->velocity(), {20, 0, 0}), 1e-4f);

  // A camera that comes to where it is finds it there.
  look(truth->transform()->position() + Vector3{0.4f, 0, -10});
  Frames(1);
  EXPECT_TRUE(placedRight());

  // One that looks where it was left sees it go on to where it is.
  look({0, 0, 0});
  Frames(1);
  const Vector3 stale = piece->transform()->position();
  Frames(30);
  EXPECT_EQ(piece->transform()->position(), stale);
  look(stale - Vector3{0, 0, 10});
  Frames(1);
  EXPECT_TRUE(placedRight());
  EXPECT_GT(piece->transform()->position().x, stale.x + 7.6f);

  // A camera that does not draw the piece's layer does not see it.
  look(truth->transform()->position() + Vector3{0.4f, 0, -10}, ~1u);
  Frames(1);
  EXPECT_FALSE(placedRight());
  look(truth->transform()->position() + Vector3{0.4f, 0, -10});
  Frames(1);
  EXPECT_TRUE(placedRight());

  // Out of sight again, a piece given a child is placed at every step.
  look({0, 0, 0});
  Frames(2);
  EXPECT_FALSE(placedRight());
  CreateObject("spark")->transform()->SetParent(piece->transform(), false);
  Frames(1);
  EXPECT_TRUE(placedRight());
}

// While Bullet holds nothing but static colliders it is not stepped: a collider
// moved meanwhile is met where it stands by the next body that falls on it.
TEST_F(PhysicsTest, AColliderMovedWhileNothingMovesIsMetWhereItStands) {
  GameObject* floor = CreateObject("floor");
  floor->AddComponent<MeshFilter>(Box({5, 0.5f, 5}));
  floor->AddComponent<MeshCollider>();
  Frames(10);
  floor->transform()->SetPosition({0, -5, 0});
  Frames(10);
  GameObject* box = Body({0, -2, 0}, false, Box({0.5f, 0.5f, 0.5f}));
  Frames(150);
  EXPECT_NEAR(box->transform()->position().y, -4.f, 0.08f);
}

}  // namespace
