#pragma once
// Draws a sprite in the world: a quad in the object's x/y plane, sized by the
// sprite's pixels per unit and scaled by the object's transform, on the
// object's render layer. Sprites are drawn after the opaque geometry of a
// camera, back to front, blended by their alpha.
#include <memory>

#include "platform/scene/Component.h"
#include "platform/scene/detail/Instances.h"
#include "platform/ui/Sprite.h"

namespace ringfall::platform {

class SpriteRenderer : public Behaviour, public detail::Instances<SpriteRenderer> {
  RF_COMPONENT(SpriteRenderer)
 public:
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  bool flipX() const { return flipX_; }
  bool flipY() const { return flipY_; }
  void SetFlipX(bool f) { flipX_ = f; }
  void SetFlipY(bool f) { flipY_ = f; }
  // Among sprites, trails and particles of one camera, higher orders draw later.
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int o) { sortingOrder_ = o; }

  // The quad's corners in the object's own space (bottom-left, top-left,
  // top-right, bottom-right), or false without a sprite.
  bool LocalCorners(Vector3 corners[4]) const;

 private:
  std::shared_ptr<Sprite> sprite_;
  Color color_ = Color::White();
  bool flipX_ = false, flipY_ = false;
  int sortingOrder_ = 0;
};

}  // namespace ringfall::platform
