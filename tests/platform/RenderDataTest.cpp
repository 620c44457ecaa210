#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/Gradient.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Sprite.h"
#include "support/EngineFixture.h"

using namespace ringfall::platform;

namespace {

using RenderDataTest = ringfall::testing::EngineTest;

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

// The shapes are painted a quarter or an eighth at a time and mirrored: the
// pictures are the very pixels of painting every one, even and odd sizes alike
// (the numbers are hashes of the pictures painted pixel by pixel).
TEST(Sprites, MirroredPaintingGivesTheSamePictures) {
  auto hash = [](const std::shared_ptr<Sprite>& s) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : s->texture()->Pixels()) h = (h ^ b) * 1099511628211ull;
    return h;
  };
  struct Case {
    const char* what;
    std::shared_ptr<Sprite> sprite;
    uint64_t want;
  };
  const Case cases[] = {
      {"circle 64", Sprites::Circle(64), 2007163329062498291ull},
      {"circle 33", Sprites::Circle(33), 11225421355086204367ull},
      {"ring 96 x 11", Sprites::Ring(96, 11), 4703351892096522307ull},
      {"ring 35 x 3", Sprites::Ring(35, 3), 14360267812441735102ull},
      {"soft dot 128", Sprites::SoftDot(128), 8329032008683645939ull},
      {"soft dot 21", Sprites::SoftDot(21), 18411913194128577615ull},
      {"rounded 720 x 120 r 60", Sprites::RoundedRect(720, 120, 60), 14375718876734987139ull},
      {"rounded 201 x 77 r 24", Sprites::RoundedRect(201, 77, 24), 3545812268784803999ull},
      {"rounded 40 x 40 r 0", Sprites::RoundedRect(40, 40, 0), 1113965161277192435ull},
      {"frame 200 x 120 r 24 t 3", Sprites::RoundedFrame(200, 120, 24, 3.f), 1552973275991599315ull},
      {"frame 63 x 31 r 9 t 2.5", Sprites::RoundedFrame(63, 31, 9, 2.5f), 15064704468923553406ull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hash(c.sprite), c.want) << c.what;
  }
}
