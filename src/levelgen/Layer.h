#pragma once
// One ring of the tower, cut into fragments. Its children are exactly its
// fragments: fragment i is turned by i * (360 div segment count) degrees.
#include <vector>

#include "levelgen/Fragment.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace ringfall {

class Shape;

class Layer : public platform::MonoBehaviour {
  RF_COMPONENT(Layer)
 public:
  Layer() = default;

  // The ring's fragments in child order (collected once).
  const std::vector<platform::Ref<Fragment>>& Fragments() const { return fragments; }

  // Fills a new ring from `shape`: one Obstacle fragment per segment, turned
  // into place around the ring. A missing fragment template is logged and skipped.
  void CreateLayer(const Shape& shape);
  // Every fragment gets the type other than `targetType`, then the fragments at
  // the positions in `listInt` get `targetType`. Positions outside the ring are skipped.
  void SetupLayer(const std::vector<int>& listInt, FragmentType targetType);
  // Collects the fragment list if not done yet.
  void Init();

  // The top surface of the ring: its world height plus half the ring thickness.
  float PositionY() const;
  // The fragment under the ball, which stands on the side of the tower at world
  // yaw 180; null for a ring without fragments.
  Fragment* HitFragment() const;
  // The fragment that would be under the ball with the ring at this world yaw
  // (HitFragment at the ring's own yaw); null for a ring without fragments.
  Fragment* FragmentUnderBall(float worldYaw) const;

  // Colours the Glass fragments (each on its own copy of its material).
  void SetColor(platform::Color color);
  // A short elastic swell of the ring, when a shield saves the ball.
  void Punch();
  // Gives every fragment a convex collider, so that the ball's shards can land on the ring.
  void AddCollider();
  // Moves the ring under `garbage` (the gameplay controller's "Garbage" object),
  // keeping its world placement, so that it stops turning with the tower; with
  // none it becomes a root object. Then throws its pieces off the tower and
  // destroys the ring 1 s later.
  void Break(platform::Transform* garbage);

  void RemapReferences(const platform::Remapper& r) override { r.All(fragments); }

 private:
  bool init = false;
  std::vector<platform::Ref<Fragment>> fragments;
};

}  // namespace ringfall
