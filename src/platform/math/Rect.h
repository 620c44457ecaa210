/*
 * A small value type for 2D areas; the far edges are computed from position and size on demand, so
 * changing x or y moves the whole rectangle.
 */
#pragma once
#include "platform/math/Math.h"

namespace ringfall::platform {

// An axis-aligned rectangle: its bottom-left corner and its size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  static constexpr Rect MinMax(float xMin, float yMin, float xMax, float yMax) {
    // Corners are not reordered: swapped ones give a negative size, and Contains is then false for
    // every point.
    return {xMin, yMin, xMax - xMin, yMax - yMin};
  }
  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 min() const { return {x, y}; }
  constexpr Vector2 max() const { return {x + width, y + height}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included.
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  // Edges excluded: rectangles that only touch do not overlap.
  constexpr bool Overlaps(const Rect& o) const {
    // 0 to 1 and 1 to 2 fail at 1 < 1, while a zero-size rectangle strictly inside another still
    // overlaps it.
    return xMin() < o.xMax() && o.xMin() < xMax() && yMin() < o.yMax() && o.yMin() < yMax();
  }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace ringfall::platform
