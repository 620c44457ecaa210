/*
 * Stores mesh geometry, derives normals and bounds from it, and maintains the id and version that
 * caches compare. Every constructor draws a fresh id, while assignment, SetVertices and Clear keep
 * the id and raise the version.
 */
#include "platform/render/Mesh.h"

#include <atomic>

namespace ringfall::platform {

namespace {
uint64_t NextMeshId() {
  // The counter is atomic so that meshes made on different threads still get different ids; it
  // starts at 1, so 0 is not handed out first.
  static std::atomic<uint64_t> next{1};
  return next++;
}
}  // namespace

Mesh::Mesh() : id_(NextMeshId()) {}
Mesh::Mesh(std::string n) : name(std::move(n)), id_(NextMeshId()) {}

Mesh::Mesh(const Mesh& o)
    : name(o.name),
      vertices_(o.vertices_),
      colors_(o.colors_),
      normals_(o.normals_),
      uv_(o.uv_),
      triangles_(o.triangles_),
      bounds_(o.bounds_),
      id_(NextMeshId()) {}

Mesh& Mesh::operator=(const Mesh& o) {
  if (this != &o) {
    name = o.name;
    vertices_ = o.vertices_;
    colors_ = o.colors_;
    normals_ = o.normals_;
    uv_ = o.uv_;
    triangles_ = o.triangles_;
    bounds_ = o.bounds_;
    // The target keeps its id, so the version is what tells a cache that the geometry behind that
    // id has changed.
    ++version_;
  }
  return *this;
}

void Mesh::SetVertices(std::vector<Vector3> v) {
  vertices_ = std::move(v);
  ++version_;
  RecalculateBounds();
}
void Mesh::SetColors(std::vector<Color> c) { colors_ = std::move(c); }
void Mesh::SetNormals(std::vector<Vector3> n) { normals_ = std::move(n); }
void Mesh::SetUVs(std::vector<Vector2> uv) { uv_ = std::move(uv); }
void Mesh::SetTriangles(std::vector<int> t) { triangles_ = std::move(t); }

void Mesh::Clear() {
  vertices_.clear();
  colors_.clear();
  normals_.clear();
  uv_.clear();
  triangles_.clear();
  bounds_ = {};
  ++version_;
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size());
  for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
    auto a = static_cast<size_t>(triangles_[t]), b = static_cast<size_t>(triangles_[t + 1]),
         c = static_cast<size_t>(triangles_[t + 2]);
    // A negative index turns into a huge size_t in the casts above, so this one test skips
    // triangles with indices out of range at either end.
    if (a >= n.size() || b >= n.size() || c >= n.size()) continue;
    // Clockwise front faces in a left-handed frame: (b - a) x (c - a) points out of the front.
    Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    // The cross product is left unnormalised: its length grows with the triangle's area, so larger
    // faces weigh more in the vertex normal.
    n[a] += face;
    n[b] += face;
    n[c] += face;
  }
  for (Vector3& v : n) v = v.Normalized();
  normals_ = std::move(n);
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  Vector3 lo = vertices_[0], hi = vertices_[0];
  for (const Vector3& v : vertices_) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  // For x running from -1 to 3 the centre is 1 and the extent, a half size, is 2.
  bounds_.center = (lo + hi) * 0.5f;
  bounds_.extents = (hi - lo) * 0.5f;
}

}  // namespace ringfall::platform
