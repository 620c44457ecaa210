/*
 * Builds a sprite's quad so that its pivot lands on the local origin.
 */
#include "platform/effects/SpriteRenderer.h"

namespace ringfall::platform {

bool SpriteRenderer::LocalCorners(Vector3 c[4]) const {
  if (!sprite_) return false;
  Vector2 size = sprite_->worldSize();
  Vector2 pivot = sprite_->pivot();
  // A 2 by 1 sprite with pivot (0.5, 0) spans x -1..1, y 0..1.
  float x0 = -size.x * pivot.x, y0 = -size.y * pivot.y;
  float x1 = x0 + size.x, y1 = y0 + size.y;
  c[0] = {x0, y0, 0};
  c[1] = {x0, y1, 0};
  c[2] = {x1, y1, 0};
  c[3] = {x1, y0, 0};
  return true;
}

}  // namespace ringfall::platform
