/*
 * Records the object's path as timestamped points in LateUpdate and rebuilds positions and ages
 * from them on request. Positions and Ages add the live head under the same test, so their entries
 * match index for index.
 */
#include "platform/effects/TrailRenderer.h"

#include "platform/core/Engine.h"
#include "platform/scene/Transform.h"

namespace ringfall::platform {

void TrailRenderer::Clear() { points_.clear(); }

void TrailRenderer::OnEnable() {
  // A trail switched back on starts from where the object is now.
  points_.clear();
}

void TrailRenderer::LateUpdate() {
  float now = Time::time();
  std::erase_if(points_, [&](const Point& p) { return now - p.time > time_; });
  if (!emitting_) return;
  Vector3 pos = transform()->position();
  // Distance is measured from the last dropped point, so slow steps add up: at 0.1 spacing, steps
  // of 0.04 drop a point on the third.
  if (points_.empty() || Vector3::Distance(points_.back().position, pos) >= minVertexDistance_)
    points_.push_back({pos, now});
}

std::vector<Vector3> TrailRenderer::Positions() const {
  std::vector<Vector3> out;
  out.reserve(points_.size() + 1);
  for (const Point& p : points_) out.push_back(p.position);
  if (emitting_ && gameObject()) {
    Vector3 head = transform()->position();
    if (out.empty() || !(out.back() == head)) out.push_back(head);
  }
  return out;
}

std::vector<float> TrailRenderer::Ages() const {
  std::vector<float> out;
  float now = Engine::HasCurrent() ? Time::time() : 0.f;
  out.reserve(points_.size() + 1);
  // A point 0.2 seconds old in a 0.5 second trail gives 0.4.
  for (const Point& p : points_) out.push_back(time_ > 0.f ? Mathf::Clamp01((now - p.time) / time_) : 1.f);
  if (emitting_ && gameObject()) {
    Vector3 head = transform()->position();
    if (points_.empty() || !(points_.back().position == head)) out.push_back(0.f);
  }
  return out;
}

}  // namespace ringfall::platform
