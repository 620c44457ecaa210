#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "studio/TowerPicture.h"
#include "support/EngineFixture.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {

float Difference(const Color& a, const Color& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Whether the pixel shows the tower rather than the background (the background
// is a vertical gradient, so the left edge of the same row shows it).
bool OnTower(const Picture& p, int x, int y) { return Difference(p.At(x, y), p.At(1, y)) > 0.12f; }

}  // namespace

// The picture has one band per ring, where the layout says, and the dark slices
// cover about the share of the tower's fragments that are obstacles.
TEST(TowerPicture, EveryRingIsABandAndTheDarkShareIsTheTowers) {
  ringfall::testing::TempDir dir;
  TowerViewOptions o;
  o.level = 9;
  o.seed = 5;
  o.png = dir.path() / "tower.png";
  std::string error;
  studio::TowerPictureLayout layout;
  Picture picture;
  ASSERT_TRUE(studio::DrawTowerPicture(o, error, &layout, &picture)) << error;
  ASSERT_TRUE(std::filesystem::exists(o.png));
  ASSERT_EQ(picture.width, layout.width);
  ASSERT_EQ(picture.height, layout.height);
  ASSERT_EQ(static_cast<int>(layout.places.size()), layout.rings);
  ASSERT_GT(layout.rings, 60);

  // Down the middle of each column of the ball's side: runs of tower pixels.
  std::vector<int> columns;
  for (auto& p : layout.places)
    if (std::find(columns.begin(), columns.end(), p.frontX) == columns.end()) columns.push_back(p.frontX);
  ASSERT_GE(columns.size(), 1u);
  int bands = 0;
  for (int x : columns) {
    bool in = false;
    for (int y = layout.places.front().top - 4; y < layout.height; ++y) {
      bool on = OnTower(picture, x, y);
      if (on && !in) ++bands;
      in = on;
    }
  }
  EXPECT_EQ(bands, layout.rings);
  // Each band is where its ring is placed, and the gap above it is clear.
  for (auto& p : layout.places) {
    EXPECT_TRUE(OnTower(picture, p.frontX, (p.top + p.bottom) / 2));
    EXPECT_TRUE(OnTower(picture, p.backX, (p.top + p.bottom) / 2));
    EXPECT_FALSE(OnTower(picture, p.frontX, p.top - 3));
  }

  long tower = 0, dark = 0;
  for (auto& p : layout.places)
    for (int cx : {p.frontX, p.backX})
      for (int y = p.top + 1; y < p.bottom - 1; ++y)
        for (int x = cx - p.halfWidth; x <= cx + p.halfWidth; ++x) {
          if (!OnTower(picture, x, y)) continue;
          ++tower;
          // Dark, though the shiny obstacle slices mirror some sky.
          Color c = picture.At(x, y);
          dark += std::max({c.r, c.g, c.b}) < 0.35f ? 1 : 0;
        }
  ASSERT_GT(tower, 0);
  const float share = static_cast<float>(dark) / static_cast<float>(tower);
  EXPECT_NEAR(share, layout.obstacleShare, 0.05f) << "tower share " << layout.obstacleShare;
}
