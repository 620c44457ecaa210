#pragma once
// A ribbon left behind a moving object: points are dropped along the object's
// path (at least minVertexDistance apart) and live `time` seconds; the ribbon
// narrows from startWidth at the object to endWidth at its oldest point and its
// colour goes from startColor to endColor the same way. It always faces the
// camera. Points are recorded in LateUpdate, so headless runs record them too.
#include <memory>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/detail/Instances.h"
#include "platform/ui/Sprite.h"

namespace ringfall::platform {

class TrailRenderer : public Behaviour, public detail::Instances<TrailRenderer> {
  RF_COMPONENT(TrailRenderer)
 public:
  struct Point {
    Vector3 position;
    float time;  // when it was dropped, in the engine's (scaled) time
  };

  float time() const { return time_; }
  void SetTime(float t) { time_ = t > 0.f ? t : 0.f; }
  float startWidth() const { return startWidth_; }
  float endWidth() const { return endWidth_; }
  void SetStartWidth(float w) { startWidth_ = w; }
  void SetEndWidth(float w) { endWidth_ = w; }
  Color startColor() const { return startColor_; }
  Color endColor() const { return endColor_; }
  void SetStartColor(Color c) { startColor_ = c; }
  void SetEndColor(Color c) { endColor_ = c; }
  float minVertexDistance() const { return minVertexDistance_; }
  void SetMinVertexDistance(float d) { minVertexDistance_ = d; }
  // While false no new points are dropped; the old ones still age and vanish.
  bool emitting() const { return emitting_; }
  void SetEmitting(bool e) { emitting_ = e; }
  // Additive blending (a glow) instead of alpha blending.
  bool additive() const { return additive_; }
  void SetAdditive(bool a) { additive_ = a; }
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int o) { sortingOrder_ = o; }
  // Optional picture stretched along the ribbon (u along, v across).
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }

  // Drops every point (e.g. after the object jumped to a new place).
  void Clear();
  // The ribbon's points from the oldest to the newest, then, while emitting, the
  // object's current position as the head.
  std::vector<Vector3> Positions() const;
  // Age of each point of Positions() in [0, 1] (0 = just dropped, 1 = `time` old).
  std::vector<float> Ages() const;
  int positionCount() const { return static_cast<int>(Positions().size()); }
  // Width and colour at a normalised age (0 at the head, 1 at the tail).
  float WidthAt(float age) const { return startWidth_ + (endWidth_ - startWidth_) * Mathf::Clamp01(age); }
  Color ColorAt(float age) const { return Color::Lerp(startColor_, endColor_, age); }

  void OnEnable() override;
  void LateUpdate() override;

 private:
  std::vector<Point> points_;
  std::shared_ptr<Sprite> sprite_;
  float time_ = 0.5f;
  float startWidth_ = 1.f, endWidth_ = 0.f;
  Color startColor_ = Color::White();
  Color endColor_{1, 1, 1, 0};
  float minVertexDistance_ = 0.1f;
  bool emitting_ = true;
  bool additive_ = false;
  int sortingOrder_ = 0;
};

}  // namespace ringfall::platform
