// UI drawn through the window backend: a mask clips what lies outside it (the
// renderer's scissor), and a raw image shows a playing video's picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/video/VideoPlayer.h"
#include "support/Clips.h"
#include "support/EngineFixture.h"
#include "support/LoopbackServer.h"
#include "support/OffscreenEngine.h"

namespace ringfall {
namespace {

using namespace platform;

class UiClipRender : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = testing::MakeOffscreenEngine(dir.path());
    ASSERT_NE(engine, nullptr);
    GameObject* c = CreateObject("Canvas");
    c->AddComponent<RectTransform>()->Stretch();
    c->AddComponent<Canvas>();
    canvas = c->transform();
  }
  GameObject* Box(Transform* parent, Vector2 pos, Vector2 size) {
    GameObject* o = CreateObject("Box", parent);
    o->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    return o;
  }
  testing::TempDir dir;
  std::unique_ptr<Engine> engine;
  Transform* canvas = nullptr;
};

TEST_F(UiClipRender, AMaskClipsWhatLiesOutsideItAndTheVideoShowsInARawImage) {
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
  // A 400 x 400 mask over a red square ten times its area; beside it, unmasked, a video.
  GameObject* mask = Box(canvas, {0, 400}, {400, 400});
  mask->AddComponent<RectMask2D>();
  Box(mask->transform(), {0, 0}, {1200, 1200})->AddComponent<Image>()->SetColor(red);

  ASSERT_TRUE(testing::MakeColourClip(dir.path() / "green.mp4", {green}));
  GameObject* screen = Box(canvas, {0, -400}, {400, 400});
  auto* raw = screen->AddComponent<RawImage>();
  auto* player = CreateObject("Player")->AddComponent<VideoPlayer>();
  player->SetUrl((dir.path() / "green.mp4").string());
  player->Prepare();
  ASSERT_TRUE(testing::TickUntil(*engine, [&] { return player->isPrepared(); }));
  raw->SetTexture(player->texture());
  player->Play();
  engine->RunFrames(2);

  Picture p = ReadPicture(engine->backend());
  ASSERT_GT(p.width, 0);
  // 1080 x 1920 canvas units on the picture; the mask's middle is 400 units above the centre.
  float k = static_cast<float>(p.width) / 1080.f;
  int cx = p.width / 2, maskY = p.height / 2 - static_cast<int>(400 * k);
  EXPECT_TRUE(testing::NearColour(p.At(cx, maskY), red));
  EXPECT_TRUE(testing::NearColour(p.At(cx + static_cast<int>(190 * k), maskY), red));
  // Just outside the mask, where the red square reaches, nothing is drawn.
  EXPECT_FALSE(testing::NearColour(p.At(cx + static_cast<int>(215 * k), maskY), red, 0.3f));
  EXPECT_FALSE(testing::NearColour(p.At(cx, maskY - static_cast<int>(215 * k)), red, 0.3f));
  EXPECT_TRUE(testing::NearColour(p.At(cx, p.height / 2 + static_cast<int>(400 * k)), green));
}

}  // namespace
}  // namespace ringfall
