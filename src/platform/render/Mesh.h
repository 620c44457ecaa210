#pragma once
// Geometry for drawing and for convex colliders: vertices with optional colours,
// normals and texture coordinates, and a triangle list. Meshes are shared
// assets (std::shared_ptr); a filter that needs its own mesh takes a copy.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace ringfall::platform {

// An axis-aligned box by centre and half size.
struct Bounds {
  Vector3 center;
  Vector3 extents;
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.f; }
};

class Mesh {
 public:
  Mesh();
  explicit Mesh(std::string name);
  Mesh(const Mesh& o);  // a copy is a new mesh (new Id)
  Mesh& operator=(const Mesh& o);

  std::string name;

  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Color>& colors() const { return colors_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  // Three vertex indices per triangle, clockwise seen from the front.
  const std::vector<int>& triangles() const { return triangles_; }

  // Setting the vertices recomputes the bounds. Colours, normals and uvs are
  // either empty or one per vertex; triangles must name existing vertices.
  void SetVertices(std::vector<Vector3> v);
  void SetColors(std::vector<Color> c);
  void SetNormals(std::vector<Vector3> n);
  void SetUVs(std::vector<Vector2> uv);
  void SetTriangles(std::vector<int> t);
  void Clear();

  // Face normals averaged per vertex (flat faces stay flat when their vertices are not shared).
  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  // Unique for every mesh made in this process; with Version it keys caches built from the geometry.
  uint64_t Id() const { return id_; }
  // Grows with every change of the vertices.
  uint32_t Version() const { return version_; }

 private:
  std::vector<Vector3> vertices_;
  std::vector<Color> colors_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<int> triangles_;
  Bounds bounds_;
  uint64_t id_;
  uint32_t version_ = 0;
};

}  // namespace ringfall::platform
