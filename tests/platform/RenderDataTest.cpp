#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/Gradient.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Sprite.h"
#include "support/HeadlessEngine.h"

using namespace ringfall::platform;

namespace {

using RenderDataTest = ringfall::testing::HeadlessEngineTest;

TEST_F(RenderDataTest, CopiesShareMaterialsUntilOneIsRecoloured) {
  auto glass = std::make_shared<Material>("Custom/Unlit", Color{1, 1, 1, 1});
  GameObject* a = CreateObject("a");
  a->AddComponent<MeshRenderer>(glass);
  GameObject* b = Instantiate(a);
  MeshRenderer* ra = a->GetComponent<MeshRenderer>();
  MeshRenderer* rb = b->GetComponent<MeshRenderer>();
  EXPECT_EQ(rb->sharedMaterial(), glass);
  rb->material()->color = Color::Red();
  EXPECT_EQ(glass->color, Color::White());
  EXPECT_EQ(ra->sharedMaterial()->color, Color::White());
  EXPECT_TRUE(rb->HasOwnMaterial());
  // A copy of a recoloured renderer starts from its colour but recolours on its own.
  GameObject* c = Instantiate(b);
  MeshRenderer* rc = c->GetComponent<MeshRenderer>();
  EXPECT_EQ(rc->sharedMaterial()->color, Color::Red());
  rc->material()->color = Color::Black();
  EXPECT_EQ(rb->sharedMaterial()->color, Color::Red());
  // SetMaterial always takes a private copy.
  ra->SetMaterial(*glass);
  ra->material()->color = Color::Black();
  EXPECT_EQ(glass->color, Color::White());
}

TEST_F(RenderDataTest, MeshBoundsAndOwnCopies) {
  auto m = std::make_shared<Mesh>("tri");
  m->SetVertices({{-1, 0, 2}, {3, 1, 2}, {0, -2, 4}});
  EXPECT_EQ(m->bounds().center, (Vector3{1, -0.5f, 3}));
  EXPECT_EQ(m->bounds().extents, (Vector3{2, 1.5f, 1}));
  GameObject* go = CreateObject("mesh");
  auto* f = go->AddComponent<MeshFilter>(m);
  Mesh* own = f->mesh();
  EXPECT_NE(own, m.get());
  EXPECT_NE(own->Id(), m->Id());
  own->SetVertices({});
  EXPECT_EQ(m->vertexCount(), 3);
}

TEST_F(RenderDataTest, CameraAspectFollowsTheScreenUntilSet) {
  GameObject* go = CreateObject("cam");
  auto* cam = go->AddComponent<Camera>();
  EXPECT_FLOAT_EQ(cam->aspect(), 1080.f / 1920.f);
  cam->SetAspect(2.f);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
  cam->ResetAspect();
  EXPECT_FLOAT_EQ(cam->aspect(), 0.5625f);
  cam->cullingMask = 1u << 9;
  EXPECT_TRUE(cam->Draws(9));
  EXPECT_FALSE(cam->Draws(8));
  EXPECT_EQ(Camera::main(), nullptr);
  go->SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), cam);
}

TEST(Gradient, InterpolatesColourAndAlphaKeysSeparately) {
  Gradient g;
  g.SetKeys({{Color::Red(), 0.f}, {Color{0, 0, 1, 0.2f}, 1.f}}, {{1.f, 0.f}, {1.f, 1.f}});
  EXPECT_EQ(g.Evaluate(0.f), Color::Red());
  EXPECT_EQ(g.Evaluate(1.f), (Color{0, 0, 1, 1}));
  Color mid = g.Evaluate(0.5f);
  EXPECT_FLOAT_EQ(mid.r, 0.5f);
  EXPECT_FLOAT_EQ(mid.b, 0.5f);
  EXPECT_EQ(g.Evaluate(-3.f), Color::Red());
}

}  // namespace

// Every button has its circle and every card its corners: a shape asked for again
// is the same picture, not a new one; a different one is its own.
TEST(Sprites, TheSameShapeIsOnePictureSharedByItsSprites) {
  auto a = Sprites::Circle(96), b = Sprites::Circle(96);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->texture(), b->texture());
  EXPECT_NE(Sprites::Circle(64)->texture(), a->texture());
  EXPECT_EQ(Sprites::RoundedRect(64, 28, 14)->texture(), Sprites::RoundedRect(64, 28, 14)->texture());
  EXPECT_NE(Sprites::RoundedRect(64, 28, 14)->texture(), Sprites::RoundedRect(64, 28, 10)->texture());
  EXPECT_NE(Sprites::Ring(96, 4)->texture(), Sprites::Ring(96, 6)->texture());
  EXPECT_EQ(Sprites::SoftDot(128)->texture(), Sprites::SoftDot(128)->texture());
}
