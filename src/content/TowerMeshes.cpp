#include "content/TowerMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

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
    t_.insert(t_.end(), {Corner(a, n, ua), Corner(b, n, ub), Corner(c, n, uc)});
  }
  void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, float u0, float u1, float v0, float v1) {
    Triangle(a, b, c, {u0, v0}, {u1, v0}, {u1, v1});
    Triangle(a, c, d, {u0, v0}, {u1, v1}, {u0, v1});
  }

  // A corner the same in place, facing and picture as one already made is shared:
  // the faces stay flat-shaded and the picture the same, and a software renderer
  // lights about half as many corners.
  int Corner(Vector3 p, Vector3 n, Vector2 uv) {
    const std::array<float, 8> key{p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y};
    auto [it, fresh] = corners_.try_emplace(key, static_cast<int>(v_.size()));
    if (fresh) {
      v_.push_back(p);
      n_.push_back(n);
      uv_.push_back(uv);
    }
    return it->second;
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
  std::map<std::array<float, 8>, int> corners_;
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

std::shared_ptr<Mesh> MakeFragmentMesh(const std::string& style, int segments, bool withBottom) {
  Style s;
  if (!StyleOf(style, s) || segments < 2) return nullptr;
  const float half = 180.f / static_cast<float>(segments) - s.gapDeg;
  const int steps = std::max(2, static_cast<int>(std::ceil(2.f * half / 5.f)));
  Builder b(At(0.f, (kRingInnerRadius + kRingOuterRadius) * 0.5f, 0.f));

  // The inner side is a little over a quarter of the outer one's radius: stepped
  // half as often, its facets are still narrower on screen than the outer side's,
  // and the top, the bottom and the inner side take fewer triangles. (Between its
  // ends the inner arc lies inside the wedge's convex hull, so the shape that
  // collides is the same.)
  const int inSteps = std::max(1, (steps + 1) / 2);
  auto yawAt = [half](int k, int n) { return half * (-1.f + 2.f * static_cast<float>(k) / static_cast<float>(n)); };
  std::vector<std::vector<Vector3>> rims;  // the section's corners at every yaw step
  for (int k = 0; k <= steps; ++k) {
    float t = -1.f + 2.f * static_cast<float>(k) / static_cast<float>(steps);
    float outer = kRingOuterRadius - s.scallop * t * t;
    std::vector<Vector3> rim;
    for (Vector2 c : Section(s, outer)) rim.push_back(At(yawAt(k, steps), c.x, c.y));
    rims.push_back(std::move(rim));
  }
  const size_t corners = rims[0].size();
  // The section's first and last corners are the inner ones (bottom, top).
  std::vector<Vector3> innerBottom, innerTop;
  for (int k = 0; k <= inSteps; ++k) {
    innerBottom.push_back(At(yawAt(k, inSteps), kRingInnerRadius, -0.5f));
    innerTop.push_back(At(yawAt(k, inSteps), kRingInnerRadius, 0.5f));
  }
  auto arc = [&](size_t corner) {
    if (corner == 0) return innerBottom;
    if (corner + 1 == corners) return innerTop;
    std::vector<Vector3> points;
    for (const auto& rim : rims) points.push_back(rim[corner]);
    return points;
  };
  // A band between two corners' arcs, stepped along the yaw: the arcs may have
  // different numbers of steps, so the next triangle takes the next point of
  // whichever arc comes first.
  auto band = [&](const std::vector<Vector3>& from, const std::vector<Vector3>& to, float v0, float v1) {
    const int nf = static_cast<int>(from.size()) - 1, nt = static_cast<int>(to.size()) - 1;
    auto u = [](int k, int n) { return static_cast<float>(k) / static_cast<float>(n); };
    if (nf == nt) {
      for (int i = 0; i < nf; ++i)
        b.Quad(from[static_cast<size_t>(i)], from[static_cast<size_t>(i + 1)], to[static_cast<size_t>(i + 1)],
               to[static_cast<size_t>(i)], u(i, nf), u(i + 1, nf), v0, v1);
      return;
    }
    for (int i = 0, j = 0; i < nf || j < nt;) {
      if (j == nt || (i < nf && static_cast<float>(i + 1) * static_cast<float>(nt) <=
                                    static_cast<float>(j + 1) * static_cast<float>(nf))) {
        b.Triangle(from[static_cast<size_t>(i)], from[static_cast<size_t>(i + 1)], to[static_cast<size_t>(j)],
                   {u(i, nf), v0}, {u(i + 1, nf), v0}, {u(j, nt), v1});
        ++i;
      } else {
        b.Triangle(from[static_cast<size_t>(i)], to[static_cast<size_t>(j + 1)], to[static_cast<size_t>(j)],
                   {u(i, nf), v0}, {u(j + 1, nt), v1}, {u(j, nt), v1});
        ++j;
      }
    }
  };
  // The first band, from the bottom's inner corner to its outer one, is the bottom.
  for (size_t e = withBottom ? 0 : 1; e < corners; ++e) {
    size_t f = (e + 1) % corners;
    band(arc(e), arc(f), static_cast<float>(e) / static_cast<float>(corners),
         static_cast<float>(e + 1) / static_cast<float>(corners));
  }
  // The two ends: the section is convex, so a fan closes it.
  for (const auto* rim : {&rims.front(), &rims.back()})
    for (size_t e = 1; e + 1 < corners; ++e) b.Triangle((*rim)[0], (*rim)[e], (*rim)[e + 1], {0, 0}, {1, 0}, {1, 1});
  return b.Finish(style + std::to_string(segments) + (withBottom ? "" : "Top"));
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
