#include <gtest/gtest.h>

#include <cmath>

#include "levelgen/ShapeManager.h"
#include "support/TowerFixture.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {

using GeometryTest = ringfall::testing::TowerTest;

// The fragment HitFragment names is the one drawn under the ball, which stands on
// the side of the tower at world yaw 180, that is towards -z.
TEST_F(GeometryTest, HitFragmentIsTheFragmentDrawnUnderTheBall) {
  const Vector3 ball{0, 0, -1};
  GameObject* tower = CreateObject("Tower");
  int checked = 0;
  for (const ShapeDescription& d : ShapeManager::Instance()->Shapes()) {
    std::vector<Ref<Fragment>> templates;
    for (auto& p : *d.Prefixes)
      templates.emplace_back(
          Resources::Load<GameObject>("Fragments/" + p + std::to_string(d.SegmentCount))->GetComponent<Fragment>());
    Layer* ring = NewRing(Shape(d.SegmentCount, templates));
    ring->transform()->SetParent(tower->transform(), false);
    for (float spin : {0.f, 37.f, 181.5f, 359.f})
      for (float turn : {0.f, 4.5f, 13.f, 99.9f, 178.f, 250.f, 333.3f, 719.f, -48.f}) {
        tower->transform()->SetLocalEulerAngles({0, spin, 0});
        ring->transform()->SetLocalEulerAngles({0, turn, 0});
        // The fragment whose drawn mesh centre lies most in the ball's direction.
        int best = -1;
        float bestDot = -2, secondDot = -2;
        for (size_t i = 0; i < ring->Fragments().size(); ++i) {
          Fragment* f = ring->Fragments()[i];
          const Mesh& mesh = *f->gameObject()->GetComponent<MeshFilter>()->sharedMesh();
          Matrix4x4 m = f->transform()->localToWorldMatrix();
          Vector3 centre;
          for (Vector3 v : mesh.vertices()) centre += m.MultiplyPoint(v);
          centre = centre / static_cast<float>(mesh.vertexCount());
          centre.y = 0;
          float dot = Vector3::Dot(centre.Normalized(), ball);
          if (dot > bestDot) {
            secondDot = bestDot;
            bestDot = dot;
            best = static_cast<int>(i);
          } else {
            secondDot = std::max(secondDot, dot);
          }
        }
        if (bestDot - secondDot < 1e-4f) continue;  // the ball is exactly over a seam
        EXPECT_EQ(ring->HitFragment(), ring->Fragments()[static_cast<size_t>(best)].Get())
            << d.SegmentCount << " segments, tower at " << spin << ", ring turned " << turn;
        ++checked;
      }
    Destroy(ring->gameObject());
  }
  EXPECT_GT(checked, 300);
}

}  // namespace
