#pragma once
// The six planes of a camera's view, from its view-projection matrix, and
// whether a sphere lies in it: the drawing culls meshes with them.
#include <cmath>

#include "platform/math/Math.h"

namespace ringfall::platform {

// Planes (a, b, c, d), inside when a x + b y + c z + d >= 0: left, right, bottom,
// top, near, far.
struct Frustum {
  static constexpr int kPlanes = 6;
  Vector4 planes[kPlanes];

  Frustum() = default;
  explicit Frustum(const Matrix4x4& m) {
    for (int i = 0; i < 3; ++i) {
      planes[i * 2] = {m(3, 0) + m(i, 0), m(3, 1) + m(i, 1), m(3, 2) + m(i, 2), m(3, 3) + m(i, 3)};
      planes[i * 2 + 1] = {m(3, 0) - m(i, 0), m(3, 1) - m(i, 1), m(3, 2) - m(i, 2), m(3, 3) - m(i, 3)};
    }
    for (Vector4& p : planes) {
      float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (len > 0.f) p = {p.x / len, p.y / len, p.z / len, p.w / len};
    }
  }

  bool Sees(Vector3 c, float radius) const { return PlaneOutside(c, radius, 0) < 0; }

  // A plane the sphere lies wholly outside of, trying plane `first` first (the one
  // that shut it out last time, say), or -1 when the view sees it.
  int PlaneOutside(Vector3 c, float radius, int first) const {
    if (Outside(planes[first], c, radius)) return first;
    for (int i = 0; i < kPlanes; ++i)
      if (Outside(planes[i], c, radius)) return i;
    return -1;
  }

 private:
  static bool Outside(const Vector4& p, Vector3 c, float radius) {
    return p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius;
  }
};

}  // namespace ringfall::platform
