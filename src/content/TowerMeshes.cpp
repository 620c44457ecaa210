#include "content/TowerMeshes.h"

#include <algorithm>
#include <cmath>

#include "content/TowerGeometry.h"

namespace ringfall::content {

using namespace platform;

namespace {

// Point of the ring at yaw `deg` (degrees, 0 = +z, 90 = +x), radius r, height y.
Vector3 At(float deg, float r, float y) {
  float a = deg * Mathf::Deg2Rad;
  return {r * std::sin(a), y, r * std::cos(a)};
}

// Collects flat-shaded faces; each triangle is wound clockwise seen from outside,
// taking "outside" as away from a point inside the solid.
class Builder {
 public:
  explicit Builder(Vector3 inside) : inside_(inside) {}

  void Triangle(Vector3 a, Vector3 b, Vector3 c, Vector2 ua, Vector2 ub, Vector2 uc) {
    Vector3 n = Vector3::Cross(b - a, c - a);
    if (n.SqrMagnitude() < 1e-12f) return;  // degenerate
    Vector3 mid = (a + b + c) / 3.f;
    if (Vector3::Dot(n, mid - inside_) < 0) {
      std::swap(b, c);
      std::swap(ub, uc);
      n = -n;
    }
    n = n.Normalized();
    int base = static_cast<int>(v_.size());
    v_.insert(v_.end(), {a, b, c});
    uv_.insert(uv_.end(), {ua, ub, uc});
    n_.insert(n_.end(), {n, n, n});
    t_.insert(t_.end(), {base, base + 1, base + 2});
  }
  void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, float u0, float u1, float v0, float v1) {
    Triangle(a, b, c, {u0, v0}, {u1, v0}, {u1, v1});
    Triangle(a, c, d, {u0, v0}, {u1, v1}, {u0, v1});
  }

  std::shared_ptr<Mesh> Finish(const std::string& name) {
    auto m = std::make_shared<Mesh>(name);
    std::vector<Color> white(v_.size(), Color::White());
    m->SetVertices(std::move(v_));
    m->SetColors(std::move(white));
    m->SetNormals(std::move(n_));
    m->SetUVs(std::move(uv_));
    m->SetTriangles(std::move(t_));
    return m;
  }

 private:
  Vector3 inside_;
  std::vector<Vector3> v_, n_;
  std::vector<Vector2> uv_;
  std::vector<int> t_;
};

struct Style {
  float gapDeg;      // left open on each side of the wedge
  float bevelDrop;   // how far the outer top edge is cut down (0: square)
  float bevelWidth;  // how far in from the outer edge the cut starts
  float scallop;     // how much shorter the outer edge is at the wedge's sides than at its middle
};

bool StyleOf(const std::string& prefix, Style& s) {
  if (prefix == "Slab")
    s = {0.45f, 0.f, 0.f, 0.f};
  else if (prefix == "Bevel")
    s = {0.3f, 0.32f, 0.24f, 0.f};
  else if (prefix == "Scallop")
    s = {0.f, 0.f, 0.f, 0.28f};
  else
    return false;
  return true;
}

// The wedge's cross-section at one yaw, as (radius, height) corners going round
// the section: bottom inner, bottom outer, up the outer side, top, top inner.
std::vector<Vector2> Section(const Style& s, float outer) {
  const float in = kRingInnerRadius;
  if (s.bevelDrop > 0)
    return {{in, -0.5f}, {outer, -0.5f}, {outer, 0.5f - s.bevelDrop}, {outer - s.bevelWidth, 0.5f}, {in, 0.5f}};
  return {{in, -0.5f}, {outer, -0.5f}, {outer, 0.5f}, {in, 0.5f}};
}

}  // namespace

const std::vector<std::string>& FragmentStyles() {
  static const std::vector<std::string> styles{"Slab", "Bevel", "Scallop"};
  return styles;
}

bool IsFragmentStyle(const std::string& prefix) {
  Style s;
  return StyleOf(prefix, s);
}

std::shared_ptr<Mesh> MakeFragmentMesh(const std::string& style, int segments) {
  Style s;
  if (!StyleOf(style, s) || segments < 2) return nullptr;
  const float half = 180.f / static_cast<float>(segments) - s.gapDeg;
  const int steps = std::max(2, static_cast<int>(std::ceil(2.f * half / 5.f)));
  Builder b(At(0.f, (kRingInnerRadius + kRingOuterRadius) * 0.5f, 0.f));

  std::vector<std::vector<Vector3>> rims;  // the section's corners at every yaw step
  for (int k = 0; k <= steps; ++k) {
    float t = -1.f + 2.f * static_cast<float>(k) / static_cast<float>(steps);
    float outer = kRingOuterRadius - s.scallop * t * t;
    float yaw = half * t;
    std::vector<Vector3> rim;
    for (Vector2 c : Section(s, outer)) rim.push_back(At(yaw, c.x, c.y));
    rims.push_back(std::move(rim));
  }
  const size_t corners = rims[0].size();
  for (int k = 0; k < steps; ++k) {
    float u0 = static_cast<float>(k) / static_cast<float>(steps),
          u1 = static_cast<float>(k + 1) / static_cast<float>(steps);
    for (size_t e = 0; e < corners; ++e) {
      size_t f = (e + 1) % corners;
      float v0 = static_cast<float>(e) / static_cast<float>(corners),
            v1 = static_cast<float>(e + 1) / static_cast<float>(corners);
      b.Quad(rims[static_cast<size_t>(k)][e], rims[static_cast<size_t>(k + 1)][e], rims[static_cast<size_t>(k + 1)][f],
             rims[static_cast<size_t>(k)][f], u0, u1, v0, v1);
    }
  }
  // The two ends: the section is convex, so a fan closes it.
  for (const auto* rim : {&rims.front(), &rims.back()})
    for (size_t e = 1; e + 1 < corners; ++e) b.Triangle((*rim)[0], (*rim)[e], (*rim)[e + 1], {0, 0}, {1, 0}, {1, 1});
  return b.Finish(style + std::to_string(segments));
}

std::shared_ptr<Mesh> MakeStageMesh() {
  const int steps = 48;
  const float r = kStageMeshRadius;
  Builder b(Vector3::Zero());
  for (int k = 0; k < steps; ++k) {
    float a0 = 360.f * static_cast<float>(k) / steps, a1 = 360.f * static_cast<float>(k + 1) / steps;
    float u0 = static_cast<float>(k) / steps, u1 = static_cast<float>(k + 1) / steps;
    b.Quad(At(a0, r, -0.5f), At(a1, r, -0.5f), At(a1, r, 0.5f), At(a0, r, 0.5f), u0, u1, 0, 1);
    b.Triangle({0, 0.5f, 0}, At(a0, r, 0.5f), At(a1, r, 0.5f), {0.5f, 0.5f}, {u0, 1}, {u1, 1});
    b.Triangle({0, -0.5f, 0}, At(a1, r, -0.5f), At(a0, r, -0.5f), {0.5f, 0.5f}, {u1, 0}, {u0, 0});
  }
  return b.Finish("Stage");
}

}  // namespace ringfall::content
