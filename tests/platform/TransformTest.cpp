#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/core/Engine.h"
#include "support/EngineFixture.h"

using namespace ringfall::platform;
using ringfall::testing::EngineTest;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

using TransformTest = EngineTest;

TEST_F(TransformTest, WorldPoseComposesParentRotationScaleAndPosition) {
  Transform* p = CreateObject("p")->transform();
  p->SetLocalPosition({0, 5, 0});
  p->SetLocalEulerAngles({0, 90, 0});
  p->SetLocalScale({2, 2, 2});
  Transform* c = CreateObject("c", p)->transform();
  c->SetLocalPosition({0, 0, 1});
  ExpectNear(c->position(), {2, 5, 0});  // +z turned by yaw 90 is +x, scaled by 2
  EXPECT_NEAR(c->eulerAngles().y, 90.f, 1e-3f);
  c->SetPosition({0, 0, 0});
  ExpectNear(c->localPosition(), {0, -2.5f, 0});
  ExpectNear(c->lossyScale(), {2, 2, 2});
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalValues) {
  Transform* p = CreateObject("p")->transform();
  p->SetLocalPosition({1, 2, 3});
  p->SetLocalEulerAngles({0, 45, 0});
  Transform* a = CreateObject("a")->transform();
  a->SetLocalPosition({4, 4, 4});
  a->SetParent(p, true);
  ExpectNear(a->position(), {4, 4, 4});
  Transform* b = CreateObject("b")->transform();
  b->SetLocalPosition({1, 0, 0});
  b->SetParent(p, false);
  ExpectNear(b->localPosition(), {1, 0, 0});
  a->SetParent(nullptr);
  ExpectNear(a->position(), {4, 4, 4});
}

TEST_F(TransformTest, ChildrenKeepOrderAndSiblingIndexMovesThem) {
  Transform* p = CreateObject("p")->transform();
  Transform* a = CreateObject("a", p)->transform();
  Transform* b = CreateObject("b", p)->transform();
  Transform* c = CreateObject("c", p)->transform();
  EXPECT_EQ(p->GetChild(0), a);
  EXPECT_EQ(c->GetSiblingIndex(), 2);
  c->SetAsFirstSibling();
  EXPECT_EQ(p->GetChild(0), c);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  a->SetSiblingIndex(99);
  EXPECT_EQ(p->GetChild(2), a);
  EXPECT_EQ(p->Find("b"), b);
  EXPECT_EQ(p->Find("missing"), nullptr);
  // A parent cannot go under its own child.
  p->SetParent(a);
  EXPECT_EQ(p->parent(), nullptr);
}

namespace {
// The world matrix and rotation worked out from the local values alone, as a
// transform would without keeping anything.
Matrix4x4 FreshMatrix(const Transform* t) {
  Matrix4x4 local = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
  return t->parent() ? FreshMatrix(t->parent()) * local : local;
}
Quaternion FreshRotation(const Transform* t) {
  return t->parent() ? FreshRotation(t->parent()) * t->localRotation() : t->localRotation();
}
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// Every kind of move, on any transform of a small tree, with world values read in
// between (so some are kept and some not): what each transform answers is always
// exactly what its local values and those above it make now.
TEST_F(TransformTest, KeptWorldValuesFollowEveryChangeAboveThem) {
  std::vector<Transform*> all;
  for (int i = 0; i < 7; ++i) all.push_back(CreateObject("t" + std::to_string(i))->transform());
  all[1]->SetParent(all[0], false);
  all[2]->SetParent(all[1], false);
  all[3]->SetParent(all[2], false);
  all[4]->SetParent(all[0], false);
  all[5]->SetParent(all[4], false);
  std::mt19937 rng(7);
  auto number = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto vec = [&] { return Vector3{number(-3, 3), number(-3, 3), number(-3, 3)}; };
  auto turn = [&] { return Quaternion::Euler({number(-180, 180), number(-180, 180), number(-180, 180)}); };
  for (int step = 0; step < 400; ++step) {
    Transform* t = all[rng() % all.size()];
    switch (rng() % 11) {
      case 0: t->SetLocalPosition(vec()); break;
      case 1: t->SetLocalRotation(turn()); break;
      case 2: t->SetLocalScale({number(0.5f, 2), number(0.5f, 2), number(0.5f, 2)}); break;
      case 3: t->SetLocalEulerAngles(vec() * 30.f); break;
      case 4: t->Translate(vec()); break;
      case 5: t->Rotate(vec() * 20.f); break;
      case 6: t->SetPosition(vec()); break;
      case 7: t->SetRotation(turn()); break;
      case 8: t->SetParent(all[rng() % all.size()], rng() % 2 == 0); break;  // a cycle is refused
      case 9: t->SetParent(nullptr, rng() % 2 == 0); break;
      default: break;  // reads only
    }
    // Read some of the transforms, leaving the others' values stale.
    for (Transform* r : all) {
      if (rng() % 3 == 0) continue;
      // The rotation is kept apart from the matrix: read either first.
      if (rng() % 2 == 0) {
        ASSERT_TRUE(SameBits(r->rotation(), FreshRotation(r))) << "step " << step;
      }
      ASSERT_TRUE(SameBits(r->localToWorldMatrix(), FreshMatrix(r))) << "step " << step;
      ASSERT_TRUE(SameBits(r->rotation(), FreshRotation(r))) << "step " << step;
      ASSERT_TRUE(SameBits(r->eulerAngles(), FreshRotation(r).EulerAngles())) << "step " << step;
      const Vector3 fresh = r->parent() ? FreshMatrix(r->parent()).MultiplyPoint(r->localPosition()) : r->localPosition();
      ASSERT_TRUE(SameBits(r->position(), fresh)) << "step " << step;
    }
  }
}
