// The ball reads against the tower behind it in every skin, on every colour
// theme, at the top of the tower (the theme's first colour) and at its foot (the
// second): where it rests on the top ring, its outline all round stands apart
// from the tower's pixels just outside it.
// With RINGFALL_RENDER_OUT set, the yellow skin's picture on every theme and the
// picture of the pair that reads least are written there.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "content/GameContent.h"
#include "content/SkinCatalogue.h"
#include "core/Ball.h"
#include "core/Gameplay.h"
#include "levelgen/ColorManager.h"
#include "levelgen/Fragment.h"
#include "levelgen/Layer.h"
#include "levelgen/Level.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/backend/sdl/detail/PngWriter.h"
#include "platform/effects/TrailRenderer.h"
#include "platform/scene/GameObject.h"
#include "player/Profile.h"
#include "support/OffscreenGame.h"

namespace ringfall {
namespace {

using namespace platform;

// CIELAB (D65) of an sRGB colour.
struct Lab {
  float l, a, b;
};
Lab ToLab(Color c) {
  auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  const float r = linear(c.r), g = linear(c.g), b = linear(c.b);
  const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
  const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
  auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.f / 116.f; };
  return {116.f * f(y) - 16.f, 500.f * (f(x) - f(y)), 200.f * (f(y) - f(z))};
}

// How far apart two colours look (CIE 1976): 2 is just seen; from 20 on they are
// plainly two colours, whatever their brightness (red on teal reads as well as
// black on white, yellow on yellow does not).
float Difference(Color p, Color q) {
  const Lab a = ToLab(p), b = ToLab(q);
  return std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

bool Same(const Picture& a, const Picture& b, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 4;
  for (size_t c = 0; c < 3; ++c)
    if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > 2) return false;
  return true;
}

struct Sum {
  double r = 0, g = 0, b = 0;
  int n = 0;
  void Add(Color c) { r += c.r, g += c.g, b += c.b, ++n; }
  Color Mean() const { return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n), 1.f}; }
};

// How each stretch of the ball's outline stands apart from the tower: the
// pixels where `withBall` and `withoutBall` differ are the ball, and those where
// `withoutBall` and `withoutTower` differ the tower. The outline is cut into
// sectors round the ball's centre; in each that has the tower just outside, the
// tower's pixels up to kOut outside are set against each line of the ball's
// pixels 1 to kIn inside (a dark edge on a dark hole still leaves the ball's own
// colour further in to read): the difference of the mean colours, the best line's.
// Lowest first.
std::vector<float> ReadEdge(const Picture& withBall, const Picture& withoutBall, const Picture& withoutTower) {
  constexpr int kOut = 3, kIn = 6, kSectors = 24;
  const int w = withBall.width, h = withBall.height;
  int x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!Same(withBall, withoutBall, x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  if (x1 - x0 < 10 || y1 - y0 < 10) return {};
  // The ball's box and a margin: `ball` says which of its pixels are the ball.
  x0 = std::max(0, x0 - kOut - 1), y0 = std::max(0, y0 - kOut - 1);
  x1 = std::min(w - 1, x1 + kOut + 1), y1 = std::min(h - 1, y1 + kOut + 1);
  const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
  auto at = [&](int x, int y) { return static_cast<size_t>((y - y0) * bw + (x - x0)); };
  std::vector<uint8_t> ball(static_cast<size_t>(bw * bh));
  double cx = 0, cy = 0;
  int count = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (!Same(withBall, withoutBall, x, y)) ball[at(x, y)] = 1, cx += x, cy += y, ++count;
  cx /= count, cy /= count;
  // Each pixel's distance (in steps to any of its eight neighbours) to the other
  // side of the outline: two passes over the box, the usual way.
  std::vector<int> depth(ball.size());
  for (size_t i = 0; i < ball.size(); ++i) depth[i] = 1000;
  auto relax = [&](int x, int y, int nx, int ny) {
    if (nx < x0 || ny < y0 || nx > x1 || ny > y1) return;
    const size_t i = at(x, y), j = at(nx, ny);
    depth[i] = std::min(depth[i], ball[i] != ball[j] ? 1 : depth[j] + 1);
  };
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      for (auto [dx, dy] : {std::pair{-1, -1}, {0, -1}, {1, -1}, {-1, 0}}) relax(x, y, x + dx, y + dy);
  for (int y = y1; y >= y0; --y)
    for (int x = x1; x >= x0; --x)
      for (auto [dx, dy] : {std::pair{1, 1}, {0, 1}, {-1, 1}, {1, 0}}) relax(x, y, x + dx, y + dy);

  // [s][0]: the tower outside sector s; [s][d]: the ball's pixels d inside its outline.
  std::vector<std::array<Sum, kIn + 1>> sums(kSectors);
  std::vector<int> backdrop(kSectors);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const size_t i = at(x, y);
      const int d = depth[i];
      if (d > (ball[i] ? kIn : kOut)) continue;
      const double a = std::atan2(y - cy, x - cx) + M_PI;
      const auto s = static_cast<size_t>(std::min(kSectors - 1, static_cast<int>(a / (2 * M_PI) * kSectors)));
      if (ball[i])
        sums[s][static_cast<size_t>(d)].Add(withBall.At(x, y));
      else if (Same(withoutBall, withoutTower, x, y))
        ++backdrop[s];
      else
        sums[s][0].Add(withoutBall.At(x, y));
    }
  std::vector<float> sectors;
  for (size_t s = 0; s < kSectors; ++s) {
    const Sum& tower = sums[s][0];
    if (tower.n == 0 || tower.n < 3 * backdrop[s]) continue;  // mostly backdrop outside
    float best = 0.f;
    for (size_t d = 1; d <= kIn; ++d)
      if (sums[s][d].n > 0) best = std::max(best, Difference(sums[s][d].Mean(), tower.Mean()));
    sectors.push_back(best);
  }
  std::sort(sectors.begin(), sectors.end());
  return sectors;
}

// All round the ball's outline, wherever the tower is behind it, the ball and
// the tower are plainly two colours.
constexpr float kReadable = 20.f;

using BallEdgeRender = testing::OffscreenTest;

TEST_F(BallEdgeRender, EverySkinReadsAgainstTheTowerOfEveryTheme) {
  auto skins = content::LoadSkinTable();
  ASSERT_TRUE(skins);
  const char* out = std::getenv("RINGFALL_RENDER_OUT");
  std::vector<std::pair<float, std::string>> readings;
  Picture lowest;
  std::set<int> seen;
  int themes = 0;
  // The theme is the level's own random pick: runs of other seeds until each has come up.
  for (uint32_t run = 1; run < 100 && (themes == 0 || static_cast<int>(seen.size()) < themes); ++run) {
    const uint32_t seed = run * 2654435761u;
    Restart(seed);
    ASSERT_NE(engine, nullptr);
    content::RegisterGameContent(*engine);
    engine->LoadSceneAsync("Gameplay", LoadSceneMode::Single);
    engine->RunFrames(15);
    Gameplay* game = Gameplay::Instance();
    ColorManager* colors = ColorManager::Instance();
    ASSERT_TRUE(game && colors && game->GetBall() && game->GetLevel());
    themes = static_cast<int>(std::min(colors->listBackgroundColor.size(), colors->listStackColor.size()));
    const int theme = colors->currentIndex;
    if (!seen.insert(theme).second) continue;
    Ball& ball = *game->GetBall();
    Level& level = *game->GetLevel();
    // The near-black slices are the same on every theme: the tower behind the ball here is its coloured glass.
    for (auto& ring : level.Layers)
      if (Layer* l = ring.Get())
        for (auto& f : l->Fragments())
          if (f && f->Type == FragmentType::Obstacle) f->gameObject()->SetActive(false);
    // At rest on the top ring, as at every bounce; nothing runs between the pictures.
    const Vector3 p = ball.transform()->position();
    const float restY = level.BouncePositionY() + ball.RadiusNorm;
    auto draw = [&] {
      ball.transform()->SetPosition({p.x, restY, p.z});
      ball.transform()->SetLocalScale(Vector3::One() * ball.RadiusNorm * 2.f);
      if (auto* trail = ball.trail.Get()) trail->SetEnabled(false);
      engine->backend().Present(*engine);
      return ReadPicture(engine->backend());
    };
    ball.gameObject()->SetActive(false);
    level.gameObject()->SetActive(false);
    const Picture withoutTower = draw();
    level.gameObject()->SetActive(true);
    for (bool foot : {false, true}) {
      const char* end = foot ? "foot" : "top";
      if (foot)
        for (auto& ring : level.Layers)
          if (Layer* l = ring.Get()) l->SetColor(colors->GetStackGradient().color2);
      ball.gameObject()->SetActive(false);
      const Picture withoutBall = draw();
      ball.gameObject()->SetActive(true);
      for (const content::SkinEntry& skin : *skins) {
        // The skin's own model, as a level starts with it (the old one goes at the end of a frame).
        if (Transform* old = ball.Model()) old->gameObject()->SetActive(false);
        Profile::Instance()->SetBallSkinName(skin.skin.id);
        ball.Init(*game);
        const Picture withBall = draw();
        const std::vector<float> sectors = ReadEdge(withBall, withoutBall, withoutTower);
        const std::string what = skin.skin.id + " on theme " + std::to_string(theme) + " at the " + end;
        ASSERT_GE(sectors.size(), 18u) << what << ": the tower is behind most of the ball";
        const float edge = sectors[0];
        char figures[80];
        std::snprintf(figures, sizeof figures, " (the lowest sectors: %.1f, %.1f, %.1f)", sectors[0], sectors[1],
                      sectors[2]);
        EXPECT_GE(edge, kReadable) << what << figures;
        if (readings.empty() || edge < std::min_element(readings.begin(), readings.end())->first) lowest = withBall;
        readings.push_back({edge, what});
        if (out && skin.skin.id == "ball_gold")
          SaveScreenshot(engine->backend(), std::filesystem::path(out) / ("ball-edge-" + std::to_string(theme) + "-" +
                                                                          end + "-" + skin.skin.id + ".png"));
      }
    }
  }
  EXPECT_EQ(static_cast<int>(seen.size()), themes) << "every theme came up";
  // The pairs that read least, for whoever changes the ball's look or the themes.
  std::sort(readings.begin(), readings.end());
  for (size_t i = 0; i < std::min<size_t>(3, readings.size()); ++i)
    std::printf("the ball's edge, %s: %.1f\n", readings[i].second.c_str(), readings[i].first);
  std::string error;
  if (out && !lowest.rgba.empty()) {
    EXPECT_TRUE(platform::detail::WritePng(std::filesystem::path(out) / "ball-edge-lowest.png", lowest.rgba,
                                           lowest.width, lowest.height, error))
        << error;
  }
}

}  // namespace
}  // namespace ringfall
