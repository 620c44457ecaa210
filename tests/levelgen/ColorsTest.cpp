/*
 * Checks how a colour theme is chosen and how the gradient behind the game is drawn. The colour
 * manager test fills two palettes of unequal length and draws from them many times. The background
 * tests share a fixture with an orthographic camera, whose size and aspect decide the scale of the
 * quad hung under it. Painting goes through the quad's mesh: a repaint swaps that mesh and leaves
 * the object that carries it alone.
 */
#include <gtest/gtest.h>

#include <set>

#include "foundation/Layers.h"
#include "levelgen/ColorManager.h"
#include "levelgen/GradientBackground.h"
#include "platform/log/Debug.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "support/EngineFixture.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {

using ColorsTest = ringfall::testing::EngineTest;

TEST_F(ColorsTest, AThemeIsPickedAmongTheIndicesBothListsHave) {
  auto* cm = CreateObject("colors")->AddComponent<ColorManager>();
  EXPECT_EQ(ColorManager::Instance(), cm);
  // Five background pairs against three stack pairs: an index of 3 or 4 would suit the first list
  // and run past the end of the second, so only 0, 1 and 2 may come up.
  for (int i = 0; i < 5; ++i) cm->listBackgroundColor.push_back({Color(0.1f * i, 0, 0), Color(0, 0.1f * i, 0)});
  for (int i = 0; i < 3; ++i) cm->listStackColor.push_back({Color(0, 0, 0.1f * i), Color(0.1f * i, 0.1f * i, 0)});
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    cm->RandomColor();
    seen.insert(cm->currentIndex);
    EXPECT_EQ(cm->GetBgGradient().color1, cm->listBackgroundColor[static_cast<size_t>(cm->currentIndex)].color1);
    EXPECT_EQ(cm->GetStackGradient().color2, cm->listStackColor[static_cast<size_t>(cm->currentIndex)].color2);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
  // The instance is looked at after a frame has run, by when the destroyed component must have
  // cleared it. A pointer left behind would reach into the next test.
  Destroy(cm->gameObject());
  Frames(1);
  EXPECT_EQ(ColorManager::Instance(), nullptr);
}

class BackgroundTest : public ringfall::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The camera has to be on the object before the background is added, because the background
    // looks for it while it is being added and logs an error if there is none.
    GameObject* go = CreateObject("BackgroundCamera");
    cam = go->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 5.f;
    cam->SetAspect(1.f);  // a refresh goes back to the screen's
    bg = go->AddComponent<GradientBackground>();
  }
  // Asks the filter anew at each call, since a repaint puts another mesh there. Don't hold the
  // returned pointer across one.
  Mesh* Quad() { return bg->BackgroundObject()->GetComponent<MeshFilter>()->sharedMesh().get(); }
  Camera* cam = nullptr;
  GradientBackground* bg = nullptr;
};

// The height is twice the orthographic size, 2 * 5 = 10, and the width is that times the aspect,
// 10 * 0.5625 = 5.625. Had the aspect of 1 from SetUp been used, the width would be 10.
TEST_F(BackgroundTest, TheQuadFillsTheOrthographicViewAtDistance100) {
  GameObject* obj = bg->BackgroundObject();
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->name(), "GradientBackgroundObject");
  EXPECT_EQ(obj->transform()->parent(), bg->transform());
  EXPECT_EQ(obj->transform()->localPosition(), (Vector3{0, 0, 100}));
  EXPECT_EQ(obj->transform()->localRotation(), Quaternion::Identity());
  EXPECT_EQ(obj->layer(), Layers::Background);
  // Screen 1080 x 1920: aspect 0.5625, size 5 -> (5.625, 10, 0).
  Vector3 s = obj->transform()->localScale();
  EXPECT_FLOAT_EQ(s.x, 5.625f);
  EXPECT_FLOAT_EQ(s.y, 10.f);
  EXPECT_FLOAT_EQ(s.z, 0.f);
  EXPECT_FLOAT_EQ(cam->aspect(), 0.5625f);

  auto* r = obj->GetComponent<MeshRenderer>();
  EXPECT_EQ(r->sharedMaterial()->shader, "Custom/GradientBackground");
  EXPECT_FALSE(r->allowOcclusionWhenDynamic);
  EXPECT_EQ(r->shadowCastingMode, ShadowCastingMode::Off);
  EXPECT_FALSE(r->receiveShadows);
  EXPECT_EQ(r->lightProbeUsage, LightProbeUsage::Off);
  EXPECT_EQ(r->reflectionProbeUsage, ReflectionProbeUsage::Off);
}

TEST_F(BackgroundTest, TheQuadIsTwoClockwiseTrianglesWithABottomAndATopColour) {
  Mesh* m = Quad();
  const std::vector<Vector3> corners{{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  EXPECT_EQ(m->vertices(), corners);
  EXPECT_EQ(m->triangles(), (std::vector<int>{0, 2, 1, 0, 3, 2}));
  for (Vector3 n : m->normals()) EXPECT_EQ(n, (Vector3{0, 0, -1}));
  for (Vector2 uv : m->uv()) EXPECT_EQ(uv, (Vector2{0, 0}));
  const auto& c = m->colors();
  ASSERT_EQ(c.size(), 4u);
  // Corners 0 and 1 are the bottom edge, 2 and 3 the top one. Equal colours within an edge keep
  // the blend purely vertical.
  EXPECT_EQ(c[0], c[1]);
  EXPECT_EQ(c[2], c[3]);
  EXPECT_EQ(c[0].a, 1.f);
  EXPECT_EQ(c[2].a, 1.f);
  // Seen from the camera (looking along +z) the triangles turn clockwise: their normals face it.
  Vector3 face = Vector3::Cross(corners[2] - corners[0], corners[1] - corners[0]);
  EXPECT_LT(face.z, 0.f);
}

TEST_F(BackgroundTest, SetGradientColorKeepsAnOpaquePairAndRepaintsTheSameObject) {
  GameObject* obj = bg->BackgroundObject();
  // Compared by id, as a new mesh could be given the address of a freed one.
  const uint64_t first = Quad()->Id();
  const Color before = Quad()->colors()[0];
  bg->SetGradientColor({1, 0, 0, 0.3f}, {0, 0, 1, 0.1f});
  EXPECT_EQ(bg->gradient.Evaluate(0.f), (Color{1, 0, 0, 1}));
  EXPECT_EQ(bg->gradient.Evaluate(1.f), (Color{0, 0, 1, 1}));
  EXPECT_EQ(bg->BackgroundObject(), obj);
  // One child under the background and none under the quad: repainting has not left a second quad
  // behind.
  EXPECT_EQ(obj->transform()->childCount(), 0);
  EXPECT_EQ(bg->transform()->childCount(), 1);
  EXPECT_NE(Quad()->Id(), first);
  EXPECT_NE(Quad()->colors()[0], before);  // a fresh random picture
  const Color top = Quad()->colors()[2];
  // The gradient is unchanged here, yet the top colour differs: the random part is drawn again at
  // each update.
  bg->UpdateGradient();
  EXPECT_NE(Quad()->colors()[2], top);
}

TEST_F(BackgroundTest, WithoutACameraThePictureIsStillMadeAndTheErrorLogged) {
  LogCapture log;
  GameObject* go = CreateObject("NoCamera");
  auto* lonely = go->AddComponent<GradientBackground>();
  EXPECT_NE(lonely->BackgroundObject(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "no camera"), 1);
}

}  // namespace
