#pragma once
// A region of a texture, with a pivot and a size in world units, drawn by UI
// images and sprite renderers.
#include <memory>

#include "platform/math/Rect.h"
#include "platform/ui/Texture2D.h"

namespace ringfall::platform {

class Sprite {
 public:
  // `rect` in texture pixels; `pivot` normalised within the rect (0.5, 0.5 = centre);
  // `border` (left, bottom, right, top) in pixels: the edges kept unstretched by a sliced image.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = 100.f, Vector4 border = {});
  // The whole texture, pivot at the centre.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, float pixelsPerUnit = 100.f);

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  const Rect& rect() const { return rect_; }
  Vector2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  Vector4 border() const { return border_; }
  // Texture coordinates of the rect (0..1, bottom-left origin).
  Rect uvRect() const;
  // Size in world units (rect / pixels per unit).
  Vector2 worldSize() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixelsPerUnit_ = 100.f;
  Vector4 border_;
};

// Pictures drawn in code: white shapes with soft, anti-aliased edges, to be
// tinted by the colour of whatever draws them.
namespace Sprites {
// A 4 x 4 white square: plain coloured rectangles.
std::shared_ptr<Sprite> White();
// A disc of the given diameter in pixels.
std::shared_ptr<Sprite> Circle(int diameter);
// A ring (an annulus) of the given outer diameter; `thickness` in pixels.
std::shared_ptr<Sprite> Ring(int diameter, float thickness);
// A rounded rectangle whose corners stay round when a sliced image stretches it.
std::shared_ptr<Sprite> RoundedRect(int width, int height, int radius);
// The outline of a rounded rectangle, `thickness` pixels wide, for a sliced image.
std::shared_ptr<Sprite> RoundedFrame(int width, int height, int radius, float thickness);
// A round spot fading from opaque at the centre to clear at the edge (particles, glow).
std::shared_ptr<Sprite> SoftDot(int diameter);
}  // namespace Sprites

}  // namespace ringfall::platform
