// The game's own gameplay scene drawn through the offscreen driver: the
// backdrop, the tower, the ball and the level label where a player sees them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "content/GameContent.h"
#include "core/Ball.h"
#include "core/Gameplay.h"
#include "levelgen/GradientBackground.h"
#include "levelgen/Level.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "support/OffscreenGame.h"

namespace ringfall {
namespace {

using namespace platform;

float Distance(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

// Pixel (from the top-left) where a world point is drawn by the camera.
Vector2 ToPixel(const Camera& cam, Vector3 world, int w, int h) {
  Matrix4x4 vp = cam.projectionMatrix() * cam.worldToCameraMatrix();
  float x = vp(0, 0) * world.x + vp(0, 1) * world.y + vp(0, 2) * world.z + vp(0, 3);
  float y = vp(1, 0) * world.x + vp(1, 1) * world.y + vp(1, 2) * world.z + vp(1, 3);
  float ww = vp(3, 0) * world.x + vp(3, 1) * world.y + vp(3, 2) * world.z + vp(3, 3);
  return {(x / ww * 0.5f + 0.5f) * static_cast<float>(w), (0.5f - y / ww * 0.5f) * static_cast<float>(h)};
}

class GameSceneRender : public testing::OffscreenTest {
 protected:
  GameSceneRender() { seed = 7; }
};

TEST_F(GameSceneRender, BackdropTowerBallAndLabelAreWhereTheyBelong) {
  Restart();
  ASSERT_NE(engine, nullptr);
  content::RegisterGameContent(*engine);
  engine->LoadSceneAsync("Gameplay", LoadSceneMode::Single);
  engine->RunFrames(12);  // the ball is in the air over the top ring
  Picture p = Shot("game_scene.png");
  ASSERT_EQ(p.width, 540);
  ASSERT_EQ(p.height, 960);
  Gameplay* game = Gameplay::Instance();
  ASSERT_NE(game, nullptr);

  // The backdrop: its top colour at the top of the picture, its bottom colour at the bottom.
  GameObject* bg = game->background->BackgroundObject();
  ASSERT_NE(bg, nullptr);
  const auto& colors = bg->GetComponent<MeshFilter>()->sharedMesh()->colors();
  ASSERT_EQ(colors.size(), 4u);
  Color bottom = colors[0], top = colors[2];
  EXPECT_LT(Distance(p.At(4, 1), top), 0.06f);
  EXPECT_LT(Distance(p.At(4, 958), bottom), 0.06f);

  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  Level* level = game->GetLevel();
  Ball* ball = game->GetBall();

  // The ball: its centre is drawn in the ball's colour, not the backdrop's.
  Vector2 bp = ToPixel(*cam, ball->transform()->position(), p.width, p.height);
  ASSERT_GT(bp.y, 0.f);
  ASSERT_LT(bp.y, static_cast<float>(p.height));
  Color ballPixel = p.At(static_cast<int>(bp.x), static_cast<int>(bp.y));
  Color behindBall = Color::Lerp(top, bottom, bp.y / static_cast<float>(p.height));
  EXPECT_GT(Distance(ballPixel, behindBall), 0.2f);

  // The tower: the side of the top ring under the ball shows a ring, not the backdrop.
  float ringY = level->BouncePositionY() - 0.4f;
  Vector2 rp = ToPixel(*cam, {0.f, ringY, -1.9f}, p.width, p.height);
  Color ringPixel = p.At(static_cast<int>(rp.x), static_cast<int>(rp.y));
  Color behindRing = Color::Lerp(top, bottom, rp.y / static_cast<float>(p.height));
  EXPECT_GT(Distance(ringPixel, behindRing), 0.2f) << rp.x << "," << rp.y;
  EXPECT_GT(rp.y, bp.y) << "the ball is drawn above its ring";

  // The level label: white text in the upper part of the picture.
  int bright = 0;
  for (int y = 40; y < 160; ++y)
    for (int x = 60; x < 480; ++x) {
      Color t = p.At(x, y);
      if (t.r > 0.93f && t.g > 0.93f && t.b > 0.93f) ++bright;
    }
  EXPECT_GT(bright, 800);

  RenderStats stats;
  ASSERT_TRUE(GetRenderStats(engine->backend(), stats));
  EXPECT_LE(stats.drawCalls, 40);
}

}  // namespace
}  // namespace ringfall
