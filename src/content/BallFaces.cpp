/*
 * Paints three faces from distance formulas and attaches them to a ball model. For each pixel,
 * MakeFace asks FaceDistance how far it lies from the nearest eye or mouth shape and turns that
 * into opacity, which gives smooth edges without image files. AddFace paints all three for one
 * model and hands them to its BallExpression along with the renderer that shows them.
 */
#include "content/BallFaces.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/BallExpression.h"
#include "foundation/Layers.h"
#include "platform/core/Engine.h"
#include "platform/effects/SpriteRenderer.h"
#include "platform/ui/Texture2D.h"

namespace ringfall::content {

using namespace platform;

namespace {
constexpr int kSize = 128;
// The face spans one unit, from -0.5 to 0.5 on both axes, so a pixel is 1/128.
constexpr float kPixel = 1.f / kSize;

// Coverage of a shape from its signed distance (negative inside), anti-aliased over a pixel.
float Cover(float d) { return Mathf::Clamp01(0.5f - d / kPixel); }

// Exact for a circle; for an ellipse only an approximation, scaled by the smaller radius. The sign
// is still right everywhere.
float Disc(float x, float y, float cx, float cy, float rx, float ry) {
  float dx = (x - cx) / rx, dy = (y - cy) / ry;
  return (std::sqrt(dx * dx + dy * dy) - 1.f) * std::min(rx, ry);
}

// A stroke along the arc of a circle between two angles (degrees, counter-clockwise from +x).
float Arc(float x, float y, float cx, float cy, float r, float from, float to, float thickness) {
  float a = std::atan2(y - cy, x - cx) * Mathf::Rad2Deg;
  // atan2 gives -180 to 180, while the limits are written as 0 to 360.
  if (a < 0) a += 360.f;
  // When from is greater than to, the arc runs through 0 degrees: 300 to 60 accepts 330 and 30.
  auto inside = [&](float deg) { return from <= to ? deg >= from && deg <= to : deg >= from || deg <= to; };
  if (inside(a)) return std::fabs(std::hypot(x - cx, y - cy) - r) - thickness * 0.5f;
  // Round caps at both ends.
  float best = 1e9f;
  for (float deg : {from, to}) {
    float ex = cx + r * std::cos(deg * Mathf::Deg2Rad), ey = cy + r * std::sin(deg * Mathf::Deg2Rad);
    best = std::min(best, std::hypot(x - ex, y - ey) - thickness * 0.5f);
  }
  return best;
}

// The smaller of two distances joins two shapes, and the larger keeps only their overlap.
float FaceDistance(FaceKind kind, float x, float y) {
  switch (kind) {
    case FaceKind::Up: {
      float eyes = std::min(Disc(x, y, -0.17f, 0.1f, 0.065f, 0.085f), Disc(x, y, 0.17f, 0.1f, 0.065f, 0.085f));
      // 215 to 325 degrees is the bottom of the circle, which makes a smile.
      float mouth = Arc(x, y, 0.f, 0.02f, 0.2f, 215.f, 325.f, 0.055f);
      return std::min(eyes, mouth);
    }
    case FaceKind::Down: {
      float eyes = std::min(Disc(x, y, -0.18f, 0.13f, 0.08f, 0.1f), Disc(x, y, 0.18f, 0.13f, 0.08f, 0.1f));
      // The absolute value turns the filled ellipse into an outline about 0.044 thick, an open
      // mouth.
      float mouth = std::fabs(Disc(x, y, 0.f, -0.17f, 0.07f, 0.085f)) - 0.022f;
      return std::min(eyes, mouth);
    }
    case FaceKind::Win: {
      float eyes = std::min(Arc(x, y, -0.18f, 0.08f, 0.08f, 20.f, 160.f, 0.05f),
                            Arc(x, y, 0.18f, 0.08f, 0.08f, 20.f, 160.f, 0.05f));
      // A wide open smile: the lower half of a disc.
      float half = std::max(Disc(x, y, 0.f, -0.06f, 0.22f, 0.2f), y - (-0.06f));
      return std::min(eyes, half);
    }
  }
  // A distance of 1 gives no coverage, so an unknown kind paints nothing.
  return 1.f;
}
}  // namespace

std::shared_ptr<Sprite> MakeFace(FaceKind kind, Color color) {
  auto tex = Texture2D::Create(kSize, kSize);
  for (int py = 0; py < kSize; ++py)
    for (int px = 0; px < kSize; ++px) {
      // Samples pixel centres. Rows count upwards, as the eyes have positive y.
      float x = (px + 0.5f) * kPixel - 0.5f, y = (py + 0.5f) * kPixel - 0.5f;
      float a = Cover(FaceDistance(kind, x, y));
      // Only the opacity varies along an edge; the colour stays whole, so no dark fringe appears.
      if (a > 0.f) tex->SetPixel(px, py, {color.r, color.g, color.b, a * color.a});
    }
  tex->Apply();
  return Sprite::Create(tex, 160.f);
}

void AddFace(GameObject* model, Color color) {
  GameObject* face = CreateObject("Face", model->transform());
  face->SetLayer(Layers::Gameplay);
  // The sphere's front is at z = -0.5, so the extra 0.005 keeps the face just outside its surface.
  face->transform()->SetLocalPosition({0, 0.04f, -0.505f});
  auto* renderer = face->AddComponent<SpriteRenderer>();
  renderer->SetSortingOrder(5);
  // This goes on the model itself, while the renderer it drives sits on the child.
  auto* expression = model->AddComponent<BallExpression>();
  expression->renderer = renderer;
  expression->up = MakeFace(FaceKind::Up, color);
  expression->down = MakeFace(FaceKind::Down, color);
  expression->win = MakeFace(FaceKind::Win, color);
  renderer->SetSprite(expression->up);
}

}  // namespace ringfall::content
