// UI drawn through the window backend: a mask clips what lies outside it (the
// renderer's scissor), a raw image shows a playing video's picture, and an
// outlined label looks as the glyphs stamped around it would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/video/VideoPlayer.h"
#include "support/Clips.h"
#include "support/OffscreenGame.h"
#include "support/WallClock.h"

namespace ringfall {
namespace {

using namespace platform;

class UiClipRender : public testing::OffscreenTest {
 protected:
  void SetUp() override {
    Restart();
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


TEST_F(UiClipRender, AnOutlineLooksLikeTheGlyphsStampedAroundTheLabel) {
  // The outline is drawn in one pass; it must leave what its definition leaves: the
  // glyphs in the outline colour at eight points around a circle, then the label.
  Box(canvas, {0, 0}, {1080, 1920})->AddComponent<Image>()->SetColor({0.9f, 0.75f, 0.3f, 1});
  const Color ink{1, 1, 1, 1}, rim{0.06f, 0.06f, 0.4f, 0.85f};
  const float width = 9.f;
  auto label = [&](Transform* parent, Vector2 at, Color colour) {
    GameObject* o = Box(parent, at, {900, 300});
    auto* t = o->AddComponent<Text>();
    t->SetText("Ag LEVEL 7");
    t->SetFontSize(120);
    t->SetFontStyle(FontStyle::Bold);
    t->SetAlignment(TextAnchor::MiddleCenter);
    t->SetColor(colour);
    return t;
  };
  GameObject* onePass = Box(canvas, {0, 0}, {1080, 1920});
  label(onePass->transform(), {0, 0}, ink)->SetOutline(rim, width);
  engine->RunFrames(2);
  Picture outlined = ReadPicture(engine->backend());

  onePass->SetActive(false);
  GameObject* stamps = Box(canvas, {0, 0}, {1080, 1920});
  for (int i = 0; i < 8; ++i) {
    float a = static_cast<float>(i) * Mathf::PI * 0.25f;
    label(stamps->transform(), {std::cos(a) * width, std::sin(a) * width}, rim);
  }
  label(stamps->transform(), {0, 0}, ink);
  engine->RunFrames(2);
  Picture stamped = ReadPicture(engine->backend());

  ASSERT_GT(outlined.width, 0);
  ASSERT_EQ(outlined.rgba.size(), stamped.rgba.size());
  int rimPixels = 0, off = 0, worst = 0;
  for (int y = 0; y < outlined.height; ++y)
    for (int x = 0; x < outlined.width; ++x) {
      Color a = outlined.At(x, y), b = stamped.At(x, y);
      if (a.b > a.r + 0.1f) ++rimPixels;  // the blue rim shows against the sand
      int d = static_cast<int>(255.f * std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}) + 0.5f);
      worst = std::max(worst, d);
      if (d > 4) ++off;
    }
  EXPECT_GT(rimPixels, 2000);
  // Eight blends rounded to 8 bits one after another against one.
  EXPECT_LT(off, rimPixels / 8) << "worst " << worst;
  EXPECT_LE(worst, 32);
}

}  // namespace
}  // namespace ringfall
