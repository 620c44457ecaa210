/*
 * Checks one ring of the tower through its whole life: built from fragment templates, given glass
 * and obstacle positions, asked which fragment faces the ball's side, coloured, punched, and at
 * last broken. CreateLayer comes first, since the other steps work on the fragments it makes.
 * Angles matter throughout: a fragment's yaw adds to the ring's, and the ring's adds to the
 * tower's. Materials are copied per fragment, so colouring one ring must leave its neighbours and
 * the loaded resource as they were.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Config.h"
#include "levelgen/Layer.h"
#include "levelgen/VelmarUtils.h"
#include "platform/log/Debug.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "support/TowerFixture.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {

using LayerTest = ringfall::testing::TowerTest;

// Adding a turn before the remainder brings an angle down to -360 into 0 to 360: -90 becomes 270.
float Yaw(const Transform* t) { return std::fmod(t->localEulerAngles().y + 360.f, 360.f); }

TEST_F(LayerTest, CreateLayerTurnsFragmentsByWholeDegreeStepsAllObstacle) {
  struct Case {
    int segments;
    int step;
  };
  // 8 and 12 divide 360 evenly. 7 and 16 do not, and show that the fraction is dropped: 360 / 7 =
  // 51.43 gives 51, and 360 / 16 = 22.5 gives 22, so the last of 16 fragments sits at 15 * 22 =
  // 330 degrees.
  for (Case c : {Case{8, 45}, Case{7, 51}, Case{12, 30}, Case{16, 22}}) {
    Layer* ring = NewRing(ShapeOf(c.segments, {"Slab"}, 8));
    ASSERT_EQ(ring->transform()->childCount(), c.segments);
    ASSERT_EQ(static_cast<int>(ring->Fragments().size()), c.segments);
    for (int i = 0; i < c.segments; ++i) {
      Fragment* f = ring->Fragments()[static_cast<size_t>(i)];
      EXPECT_EQ(f->transform()->parent(), ring->transform());
      EXPECT_NEAR(Yaw(f->transform()), static_cast<float>(i * c.step), 1e-3f)
          << c.segments << " segments, fragment " << i;
      EXPECT_EQ(f->Type, FragmentType::Obstacle);
      // Each fragment shows its own copy of the obstacle material.
      MeshRenderer* r = f->Renderer();
      EXPECT_TRUE(r->HasOwnMaterial());
      EXPECT_EQ(r->sharedMaterial()->color, Resources::Load<Material>("Materials/Obstacle")->color);
    }
  }
}

TEST_F(LayerTest, TwoTemplatesAlternateAroundTheRing) {
  Layer* ring = NewRing(ShapeOf(10, {"Slab", "Bevel"}));
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(ring->Fragments()[static_cast<size_t>(i)]->gameObject()->name(), i % 2 ? "Bevel10" : "Slab10");
}

TEST_F(LayerTest, CreateLayerKeepsTheWorldPlacementOfItsTemplatesOnAPlacedRing) {
  auto* ring = Instantiate(Resources::Load<GameObject>("Layers/LayerPrefab"))->GetComponent<Layer>();
  ring->transform()->SetPosition({0, 5, 0});
  ring->transform()->SetLocalScale({2, 0.5f, 2});
  // The ring is already moved and scaled when its fragments are attached, and they keep their
  // world placement: height 0 and scale 1, not 5 and 2. To have fragments follow a ring's
  // placement, place the ring after CreateLayer.
  ring->CreateLayer(ShapeOf(8));
  Transform* f = ring->Fragments()[0]->transform();
  EXPECT_NEAR(f->position().y, 0.f, 1e-5f);
  EXPECT_NEAR(f->lossyScale().x, 1.f, 1e-5f);
  EXPECT_NEAR(f->lossyScale().y, 1.f, 1e-5f);
}

// In the expected strings '#' is an obstacle and '.' is glass, from fragment 0 on. Listed
// positions get the target type and the rest get the other one, so an empty list with target
// Obstacle gives a ring all of glass. Positions outside the ring (-1, 8, 100) are skipped, and
// repeats change nothing.
TEST_F(LayerTest, SetupLayerGivesTheOtherTypeThenTheListedPositionsTheTarget) {
  struct Case {
    std::vector<int> list;
    FragmentType target;
    const char* expect;
  };
  const Case cases[] = {
      {{}, FragmentType::Obstacle, "........"},
      {{}, FragmentType::Glass, "########"},
      {{0, 2, 4, 6}, FragmentType::Glass, ".#.#.#.#"},
      {{7}, FragmentType::Obstacle, ".......#"},
      {{-1, 8, 100, 3, 3, 3}, FragmentType::Obstacle, "...#...."},
      {{0, 1, 2, 3, 4, 5, 6, 7}, FragmentType::Glass, "........"},
  };
  // One ring serves all the cases, so SetupLayer must also undo the layout before it: fragment 7,
  // an obstacle in the fourth case, has to be glass again in the fifth.
  Layer* ring = NewRing(ShapeOf(8));
  for (const Case& c : cases) {
    ring->SetupLayer(c.list, c.target);
    EXPECT_EQ(Types(*ring), c.expect);
    for (auto& f : ring->Fragments()) {
      const char* path = f->Type == FragmentType::Glass ? "Materials/Glass" : "Materials/Obstacle";
      EXPECT_EQ(f->Renderer()->sharedMaterial()->color, Resources::Load<Material>(path)->color);
    }
  }
}

// The expected index follows from c = half a segment + 180 - the ring's yaw, wrapped into one
// turn, divided by the segment and cut to a whole number. At yaw 203 with 8 segments c is -0.5,
// which wraps to 359.5, and 359.5 / 45 = 7.99 gives 7.
TEST_F(LayerTest, HitFragmentIsTheFragmentTurnedTowardsYaw180) {
  struct Case {
    int segments;
    float ringYaw;
    int expect;
  };
  const Case cases[] = {
      {8, 0.f, 4},     // c = 22.5 + 180 = 202.5, 202.5 / 45 = 4.5 -> 4
      {8, 90.f, 2},    // fragment 2 sits at 90 + 90 = 180
      {8, 180.f, 0},   //
      {8, 200.f, 0},   // fragment 0 at 200: still the nearest to 180
      {8, 203.f, 7},   // fragment 7 at 315 + 203 = 158
      {8, -90.f, 6},   //
      {12, 0.f, 6},    //
      {12, 14.f, 6},   // 180 + 14 = 194: within half a segment (15)
      {12, 16.f, 5},   // 150 + 16 = 166
      {7, 0.f, 4},     // 360/7 = 51.43: c = 205.7, exactly 4 steps: half-way goes to the next index
      {15, 0.f, 8},    // fragments 7 (168) and 8 (192) are equally near: the next index
      {8, 157.5f, 1},  // exactly half-way between fragments 0 and 1: the next index wins
  };
  for (const Case& c : cases) {
    Layer* ring = NewRing(ShapeOf(c.segments, {"Slab"}, 8));
    ring->transform()->SetLocalEulerAngles({0, c.ringYaw, 0});
    EXPECT_EQ(ring->HitFragment(), ring->Fragments()[static_cast<size_t>(c.expect)].Get())
        << c.segments << " segments at yaw " << c.ringYaw;
  }
}

TEST_F(LayerTest, HitFragmentIsAFragmentOfTheRingAtEveryYaw) {
  // Around every segment border, and through whole turns either way, the index
  // stays inside the ring (an angle of exactly 360 means fragment 0).
  for (int n : {7, 8, 12}) {
    Layer* ring = NewRing(ShapeOf(n, {"Slab"}, 8));
    const float seg = 360.f / static_cast<float>(n);
    // Two turns either way: for 8 segments the borders run from -697.5 to 742.5 degrees.
    for (int k = -2 * n; k <= 2 * n; ++k) {
      float border = seg * (static_cast<float>(k) + 0.5f);
      float yaw = border;
      // nextafter moves the yaw by the smallest step a float can make, so the 40 tries cover the
      // border and its closest neighbours above, where rounding could push the index one past the
      // last fragment.
      for (int step = 0; step < 40; ++step, yaw = std::nextafter(yaw, 1e6f)) {
        ring->transform()->SetLocalEulerAngles({0, yaw, 0});
        Fragment* f = ring->HitFragment();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->transform()->parent(), ring->transform());
      }
    }
  }
}

TEST_F(LayerTest, HitFragmentOfAnEmptyRingIsNull) {
  auto* ring = Instantiate(Resources::Load<GameObject>("Layers/LayerPrefab"))->GetComponent<Layer>();
  // Init without CreateLayer leaves no fragments, so a caller of HitFragment must be ready for
  // null.
  ring->Init();
  EXPECT_EQ(ring->HitFragment(), nullptr);
}

TEST_F(LayerTest, PositionYIsTheTopSurface) {
  Layer* ring = NewRing(ShapeOf(8));
  ring->transform()->SetPosition({0, 9.f, 0});
  // The ring's own position is the middle of its thickness, hence the half added to reach the top.
  EXPECT_FLOAT_EQ(ring->PositionY(), 9.f + Config::Instance()->LayerThickness * 0.5f);
}

TEST_F(LayerTest, SetColorRecoloursOnlyGlassAndOnlyThatRing) {
  Layer* ring = NewRing(ShapeOf(8));
  Layer* other = NewRing(ShapeOf(8));
  // Both rings get glass at 0 and 1, so pink showing on the second would mean that the two share a
  // material.
  ring->SetupLayer({0, 1}, FragmentType::Glass);
  other->SetupLayer({0, 1}, FragmentType::Glass);
  const Color pink{1, 0.4f, 0.7f, 1};
  ring->SetColor(pink);
  const Color obstacle = Resources::Load<Material>("Materials/Obstacle")->color;
  const Color glass = Resources::Load<Material>("Materials/Glass")->color;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(ring->Fragments()[static_cast<size_t>(i)]->Renderer()->sharedMaterial()->color, i < 2 ? pink : obstacle);
    EXPECT_EQ(other->Fragments()[static_cast<size_t>(i)]->Renderer()->sharedMaterial()->color,
              i < 2 ? glass : obstacle);
  }
  // The loaded material must stay white too, or rings made later would start out pink.
  EXPECT_EQ(Resources::Load<Material>("Materials/Glass")->color, Color::White());
}

TEST_F(LayerTest, PunchSwellsTheRingAndSettlesBack) {
  Layer* ring = NewRing(ShapeOf(8));
  // A scale other than 1 shows that the ring returns to the size it had, not to a fixed one.
  ring->transform()->SetLocalScale({1.1f, 0.6f, 1.1f});
  ring->Punch();
  bool moved = false;
  // The swell comes and goes, so the scale is looked at after each frame and one difference is
  // enough.
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    moved = moved || ring->transform()->localScale() != Vector3(1.1f, 0.6f, 1.1f);
  }
  EXPECT_TRUE(moved);
  Frames(20);
  Vector3 s = ring->transform()->localScale();
  EXPECT_NEAR(s.x, 1.1f, 1e-4f);
  EXPECT_NEAR(s.y, 0.6f, 1e-4f);
}

TEST_F(LayerTest, AddColliderGivesEveryFragmentAConvexCollider) {
  Layer* ring = NewRing(ShapeOf(8));
  ring->AddCollider();
  for (auto& f : ring->Fragments()) {
    auto* c = f->gameObject()->GetComponent<MeshCollider>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->convex);
    // The standing ring is drawn without its bottoms; it collides as the whole piece.
    const auto& drawn = f->gameObject()->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_TRUE(f->wholeMesh && drawn);
    EXPECT_EQ(c->EffectiveMesh(), f->wholeMesh);
    // Leaving out the bottoms takes triangles away but must not change the bounds, so the drawn
    // mesh still reports the extent of the whole piece.
    EXPECT_LT(drawn->triangles().size(), f->wholeMesh->triangles().size());
    EXPECT_EQ(drawn->bounds().center, f->wholeMesh->bounds().center);
    EXPECT_EQ(drawn->bounds().extents, f->wholeMesh->bounds().extents);
  }
}

TEST_F(LayerTest, BreakThrowsThePiecesApartAndDestroysTheRingOneSecondLater) {
  GameObject* garbage = CreateObject("Garbage");
  GameObject* tower = CreateObject("Tower");
  tower->transform()->SetLocalEulerAngles({0, 30, 0});
  Layer* ring = NewRing(ShapeOf(8));
  // With false the ring keeps its local placement and so takes on the tower's 30 degrees. For an
  // unturned ring the fragments then stand at 30, 75, 120 and so on, none at 0 or 180, where the
  // sideways direction would be undecided.
  ring->transform()->SetParent(tower->transform(), false);
  ring->transform()->SetPosition({0, 4.5f, 0});
  // A Ref turns false once its object is destroyed, which lets the end of the test ask about the
  // ring after it is gone.
  Ref<GameObject> ringObj = ring->gameObject();
  const Vector3 before = ring->transform()->position();
  const float yawBefore = ring->transform()->eulerAngles().y;
  std::vector<float> yaws;
  // Noted before the break, because the pieces tumble afterwards and their yaw no longer tells
  // where in the ring they were.
  for (auto& f : ring->Fragments()) yaws.push_back(MathUtils::Clamp360(f->transform()->eulerAngles().y));

  // The ring changes parent but keeps its world position and yaw, so nothing jumps on screen at
  // the moment of the break.
  ring->Break(garbage->transform());
  EXPECT_EQ(ring->transform()->parent(), garbage->transform());
  EXPECT_EQ(ring->transform()->position(), before);
  EXPECT_NEAR(ring->transform()->eulerAngles().y, yawBefore, 1e-3f);
  // The tower turning on does not take the broken ring along.
  tower->transform()->SetLocalEulerAngles({0, 90, 0});
  EXPECT_NEAR(ring->transform()->eulerAngles().y, yawBefore, 1e-3f);

  Frames(2);  // at least one physics step
  for (size_t i = 0; i < yaws.size(); ++i) {
    Fragment* f = ring->Fragments()[i];
    auto* body = f->gameObject()->GetComponent<Rigidbody>();
    EXPECT_FALSE(body->isKinematic());
    // In the air a piece turns every way: it is drawn whole.
    EXPECT_EQ(f->gameObject()->GetComponent<MeshFilter>()->sharedMesh(), f->wholeMesh);
    Vector3 v = body->velocity();
    // The half of the ring with yaw below 180 flies towards +x and the other half towards -x,
    // while all pieces also move along +z.
    EXPECT_EQ(v.x > 0, yaws[i] < 180.f) << "fragment at yaw " << yaws[i];
    EXPECT_GT(v.z, 0.f);
    EXPECT_GT(std::fabs(v.x), v.z);  // 600 sideways against 400 forwards
  }
  Frames(56);  // 58 frames of 1/60 s: not yet a second
  EXPECT_TRUE(ringObj);
  // That makes 62 frames, about 1.03 s, just past the ring's last second.
  Frames(4);
  EXPECT_FALSE(ringObj);
}

TEST_F(LayerTest, MissingTemplatesAndMaterialsAreLoggedAndSkipped) {
  LogCapture log;
  // The only template is null, so there is nothing to copy: the ring stays empty and the build
  // carries on.
  Shape broken(8, {Ref<Fragment>()});
  Layer* ring = NewRing(broken);
  EXPECT_EQ(ring->transform()->childCount(), 0);
  EXPECT_GE(log.Count(LogLevel::Error), 1);

  // Without the obstacle material the fragments keep the look they had.
  engine->resources().Add<Material>("Materials/Obstacle", nullptr);
  log.Clear();
  Layer* plain = NewRing(ShapeOf(8));
  EXPECT_EQ(plain->transform()->childCount(), 8);
  EXPECT_EQ(log.Count(LogLevel::Error, "Materials/Obstacle"), 1);  // once, not once per fragment
}

}  // namespace
