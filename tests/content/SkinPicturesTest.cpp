#include "content/SkinPictures.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/core/Resources.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Texture2D.h"
#include "player/PlayerFixture.h"

namespace ringfall::test {
namespace {

using platform::Color;
using platform::Sprite;
using platform::Texture2D;

float Luma(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

class SkinPicturesTest : public PlayerTest {
 protected:
  void RegisterCatalogue() override { ASSERT_TRUE(content::RegisterSkins(engine->resources())); }
  std::vector<content::SkinEntry> table = content::LoadSkinTable().value();
};

// Every skin of the catalogue has its picture where the screens look for it:
// a round ball, clear outside, solid inside, with a soft edge.
TEST_F(SkinPicturesTest, EverySkinHasARoundPictureClearOutsideWithASoftEdge) {
  std::set<std::vector<uint8_t>> seen;
  for (const auto& e : table) {
    SCOPED_TRACE(e.skin.id);
    std::shared_ptr<Sprite> sprite = engine->resources().LoadShared<Sprite>("Sprites/" + e.skin.image);
    ASSERT_NE(sprite, nullptr);
    const Texture2D& tex = *sprite->texture();
    const int n = content::kSkinPictureSize, c = n / 2;
    ASSERT_EQ(tex.width(), n);
    ASSERT_EQ(tex.height(), n);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{n - 1, 0}, std::pair{0, n - 1}, std::pair{n - 1, n - 1},
                        std::pair{c, 0}, std::pair{0, c}})
      EXPECT_EQ(tex.GetPixel(x, y).a, 0.f) << x << "," << y;
    for (auto [x, y] : {std::pair{c, c}, std::pair{c / 2 + 10, c}, std::pair{c, c + c / 2}})
      EXPECT_EQ(tex.GetPixel(x, y).a, 1.f) << x << "," << y;
    // Along a row through the middle the edge takes a pixel or two of partial cover.
    int partial = 0;
    for (int x = 0; x < c; ++x) {
      float a = tex.GetPixel(x, c).a;
      partial += a > 0.f && a < 1.f;
    }
    EXPECT_GE(partial, 1);
    EXPECT_LE(partial, 3);
    EXPECT_TRUE(seen.insert(tex.Pixels()).second) << "each skin has a picture of its own";
  }
}

TEST_F(SkinPicturesTest, PaintedTheSameEveryTimeAndLitFromTheUpperLeft) {
  const content::SkinEntry& classic = table.front();  // a plain shiny ball
  ASSERT_EQ(classic.look.pattern, content::SkinPattern::Solid);
  auto a = content::PaintSkinPicture(classic), b = content::PaintSkinPicture(classic);
  EXPECT_EQ(a->Pixels(), b->Pixels());
  const int n = content::kSkinPictureSize;
  // Upper left (rows count from the bottom) against lower right, on the ball.
  EXPECT_GT(Luma(a->GetPixel(n * 3 / 10, n * 7 / 10)), Luma(a->GetPixel(n * 7 / 10, n * 3 / 10)) + 0.15f);
  // The face: the mouth's colour below the middle, where the plain ball would be red.
  bool face = false;
  for (int y = n * 3 / 10; y < n / 2 && !face; ++y) {
    Color p = a->GetPixel(n / 2, y);
    face = std::abs(p.r - classic.look.face.r) + std::abs(p.g - classic.look.face.g) < 0.12f;
  }
  EXPECT_TRUE(face);
}

}  // namespace
}  // namespace ringfall::test
