#include <gtest/gtest.h>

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
