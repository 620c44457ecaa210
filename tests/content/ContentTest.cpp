/*
 * Checks the tower's content against what level generation and play rely on. The pattern tests
 * read the templates and their unlock levels, and one builds whole levels to measure how many
 * fragments are obstacles. The shape and mesh tests look at the fragment templates and at freshly
 * made wedge meshes, down to their single edges. The last test compares theme colours with the
 * obstacle colour. Limits shared with the game come from the content tables and constants, so a
 * change there is tested as it stands.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>

#include "content/Tower.h"
#include "content/TowerGeometry.h"
#include "content/TowerMeshes.h"
#include "levelgen/LevelSelection.h"
#include "levelgen/ShapeManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "support/TowerFixture.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {

using ContentTest = ringfall::testing::TowerTest;

std::string Kind(const Pattern* p) { return p->TypeName(); }

// The smallest ring is the tightest case for a layout, since it uses the fewest of its positions.
// The 1000 is a starting ceiling, and is what comes back if no group lists a segment count.
int SmallestSegmentCount() {
  int n = 1000;
  for (auto& g : content::Tables().shapeGroups)
    for (int s : g.Segments) n = std::min(n, s);
  return n;
}

TEST_F(ContentTest, TheTablesAreReadAndEveryNameResolves) {
  const auto& t = content::Tables();
  ASSERT_TRUE(t.ok);
  LevelSelection s = content::TowerPatterns();
  EXPECT_EQ(s.patternData.size(), t.patternData.size());
  EXPECT_EQ(s.patternDataTestShort.size(), t.patternDataTestShort.size());
  EXPECT_EQ(s.patternDataTestLong.size(), t.patternDataTestLong.size());
  ASSERT_TRUE(s.blankPattern);
  EXPECT_STREQ(s.blankPattern->TypeName(), "PatternBlank");
  EXPECT_EQ(s.blankPattern->minLength, 1);
  for (const char* path : {"Layers/LayerPrefab", "Layers/LevelPrefab", "ShapeData"})
    EXPECT_NE(Resources::Load<GameObject>(path), nullptr) << path;
  EXPECT_NE(Resources::Load<GameObject>("Layers/LayerPrefab")->GetComponent<Layer>(), nullptr);
  auto* level = Resources::Load<GameObject>("Layers/LevelPrefab")->GetComponent<Level>();
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->StageLayer);
}

TEST_F(ContentTest, EveryPatternTemplateKeepsTheLimitsTheGeneratorsRelyOn) {
  const int minSegments = SmallestSegmentCount();
  LevelSelection s = content::TowerPatterns();
  std::vector<Pattern*> all;
  for (auto* list : {&s.patternData, &s.patternDataTestShort, &s.patternDataTestLong})
    for (auto& p : *list) all.push_back(p);
  // The main list and the two test lists are counted apart, the test lists together; each side
  // must offer exactly five kinds of pattern.
  std::set<std::string> kindsOld, kindsNew;
  for (auto& p : s.patternData) kindsOld.insert(Kind(p));
  for (auto* list : {&s.patternDataTestShort, &s.patternDataTestLong})
    for (auto& p : *list) kindsNew.insert(Kind(p));
  EXPECT_EQ(kindsOld.size(), 5u);
  EXPECT_EQ(kindsNew.size(), 5u);
  for (Pattern* p : all) {
    const std::string name = p->gameObject()->name();
    EXPECT_GE(p->minLength, 1) << name;
    EXPECT_LE(p->minLength, p->maxLength) << name;
    EXPECT_FALSE(p->availableSection.empty()) << name;
    for (int sec : p->availableSection) EXPECT_TRUE(sec >= 0 && sec <= 2) << name;
    if (auto* lane = dynamic_cast<PatternComboLane*>(p)) {
      EXPECT_GE(lane->numberLane, 1) << name;
    }
    if (auto* loop = dynamic_cast<PatternCustomLoop*>(p)) {
      ASSERT_TRUE(loop->data) << name;
      ASSERT_FALSE(loop->data->layers.empty()) << name;
      // Every layout has Glass on the smallest ring (or past its end, when that is Glass).
      for (auto& layout : loop->data->layers) {
        bool glass = false;
        // Positions past the end of the list take additionalGlass. On an 8-segment ring, a layout
        // of 5 fragments has positions 0 to 4 read from the list and 5 to 7 counted as Glass if
        // that flag is set. A larger ring includes these same positions, so it passes too.
        for (int i = 0; i < minSegments; ++i) {
          bool listed = i < static_cast<int>(layout.fragments.size());
          glass = glass || (listed ? layout.fragments[static_cast<size_t>(i)] == 1 : loop->additionalGlass);
        }
        EXPECT_TRUE(glass) << name;
      }
    }
  }
}

TEST_F(ContentTest, TheFirstLevelsAreEasyAndEveryKindArrivesLater) {
  LevelSelection s = content::TowerPatterns();
  // Level 1: one obstacle per ring or lanes of one or two obstacles, nothing else.
  for (auto& ref : s.patternData) {
    Pattern* p = ref;
    if (p->unlockLevel > 1) continue;
    EXPECT_TRUE(Kind(p) == "PatternBlank" || Kind(p) == "PatternObstacleLane") << p->gameObject()->name();
    if (auto* lane = dynamic_cast<PatternLane*>(p)) {
      EXPECT_LE(lane->numberLane, 2);
    }
  }
  std::map<std::string, int> firstLevel;
  for (auto& ref : s.patternData) {
    // emplace leaves an existing entry alone and reports fresh as false, so the lower level is
    // then kept: unlock levels 8 and 3 of one kind end as 3.
    auto [it, fresh] = firstLevel.emplace(Kind(ref), ref->unlockLevel);
    if (!fresh) it->second = std::min(it->second, ref->unlockLevel);
  }
  EXPECT_LE(firstLevel["PatternBlank"], 1);
  // A kind absent from the list reads as 0 through operator[], so this also fails when no such
  // pattern exists.
  EXPECT_GE(firstLevel["PatternComboLane"], 3);
  EXPECT_GE(firstLevel["PatternCustomLoop"], 3);
  for (auto& [kind, lvl] : firstLevel) EXPECT_LE(lvl, 30) << kind;
}

TEST_F(ContentTest, ObstaclesGrowWithTheLevel) {
  // Gives the share of fragments that are not Glass over twelve random levels: 300 Glass out of
  // 400 gives 0.25. Counting over several levels and shapes evens out the luck of one draw.
  auto obstacleShare = [&](int lvl) {
    int glass = 0, all = 0;
    LevelSelection s = content::TowerPatterns();
    for (int k = 0; k < 12; ++k) {
      Level* level = s.RandomLevel(lvl, ShapeManager::Instance()->RandomShape());
      // A level's children are its patterns and their children are the rings; children without a
      // Layer are passed over.
      for (auto* p : level->transform()->Children())
        for (auto* r : p->Children())
          if (auto* ring = r->gameObject()->GetComponent<Layer>())
            for (auto& f : ring->Fragments()) {
              ++all;
              glass += f->Type == FragmentType::Glass;
            }
      Destroy(level->gameObject());
      Frames(1);
    }
    return 1.f - static_cast<float>(glass) / static_cast<float>(all);
  };
  float first = obstacleShare(1), later = obstacleShare(15), late = obstacleShare(40);
  EXPECT_LT(first, 0.2f);
  EXPECT_LT(first, later);
  // The growth may level off by now, so a small drop from chance is let through: 0.30 followed by
  // 0.29 passes, 0.30 followed by 0.27 does not.
  EXPECT_LT(later, late + 0.02f);
}

TEST_F(ContentTest, TheShapeTableOffersThreeStylesAndWholeDegreeCuts) {
  std::set<std::string> prefixes;
  ShapeManager* m = ShapeManager::Instance();
  ASSERT_FALSE(m->Shapes().empty());
  for (auto& d : m->Shapes()) {
    // Within this range only 8, 9, 10, 12 and 15 divide 360, which are the counts the mesh test
    // below goes through.
    EXPECT_GE(d.SegmentCount, 8);
    EXPECT_LE(d.SegmentCount, 16);
    // A count that divides 360 puts every fragment where HitFragment looks for it.
    EXPECT_EQ(360 % d.SegmentCount, 0) << d.SegmentCount;
    for (auto& p : *d.Prefixes) {
      prefixes.insert(p);
      auto* t = Resources::Load<GameObject>("Fragments/" + p + std::to_string(d.SegmentCount));
      ASSERT_NE(t, nullptr) << p << d.SegmentCount;
      EXPECT_NE(t->GetComponent<Fragment>(), nullptr);
      EXPECT_NE(t->GetComponent<MeshRenderer>(), nullptr);
      auto* body = t->GetComponent<Rigidbody>();
      ASSERT_NE(body, nullptr);
      // A kinematic body is not moved by gravity or collisions, so a fragment keeps its place in
      // the ring.
      EXPECT_TRUE(body->isKinematic());
      auto* filter = t->GetComponent<MeshFilter>();
      ASSERT_TRUE(filter && filter->sharedMesh());
    }
  }
  EXPECT_GE(prefixes.size(), 3u);
}

TEST_F(ContentTest, FragmentMeshesAreWedgesOneUnitHighCentredOnTheirYawWithAFlatTopUnderTheBall) {
  for (const std::string& style : content::FragmentStyles())
    for (int n : {8, 9, 10, 12, 15}) {
      auto mesh = content::MakeFragmentMesh(style, n);
      ASSERT_TRUE(mesh);
      const Bounds& b = mesh->bounds();
      EXPECT_NEAR(b.min().y, -0.5f, 1e-5f);
      EXPECT_NEAR(b.max().y, 0.5f, 1e-5f);
      EXPECT_NEAR(b.center.x, 0.f, 1e-4f) << style << n;  // symmetric about local yaw 0 (+z)
      EXPECT_GT(b.center.z, 0.f);
      float halfSpan = 0, topIn = 1e9f, topOut = 0;
      for (Vector3 v : mesh->vertices()) {
        float r = std::sqrt(v.x * v.x + v.z * v.z);
        // atan2 takes x before z, so the angle is the yaw away from +z, and the largest one is
        // half the wedge's width.
        halfSpan = std::max(halfSpan, std::fabs(std::atan2(v.x, v.z)) * Mathf::Rad2Deg);
        EXPECT_GE(r, content::kRingInnerRadius - 1e-4f);
        EXPECT_LE(r, content::kRingOuterRadius + 1e-4f);
        // Only corners at the top height count here, so topIn and topOut bound the flat face and
        // leave out any bevel below it.
        if (std::fabs(v.y - 0.5f) < 1e-5f) topIn = std::min(topIn, r), topOut = std::max(topOut, r);
      }
      // A full share of the ring is 360 / n degrees, half of it on either side. For n = 8 that is
      // 22.5, so the half width must lie between 22 and 22.5: neighbours never overlap, and the
      // gap stays under a degree.
      EXPECT_LE(halfSpan, 180.f / static_cast<float>(n) + 1e-3f);
      EXPECT_GE(halfSpan, 180.f / static_cast<float>(n) - 0.5f);
      // The ball (radius 0.36 at the lane) lands on the flat top.
      EXPECT_LE(topIn, content::kBallLaneRadius - 0.36f);
      EXPECT_GE(topOut, content::kBallLaneRadius + 0.36f);
      // Faces point outwards: normals agree with the winding.
      const auto& v = mesh->vertices();
      const auto& t = mesh->triangles();
      const auto& nrm = mesh->normals();
      for (size_t k = 0; k + 2 < t.size(); k += 3) {
        // The cross product of two sides points where the winding faces; a positive dot product
        // puts the stored normal on the same side. A triangle without area gives 0 and fails as
        // well.
        Vector3 face = Vector3::Cross(v[static_cast<size_t>(t[k + 1])] - v[static_cast<size_t>(t[k])],
                                      v[static_cast<size_t>(t[k + 2])] - v[static_cast<size_t>(t[k])]);
        EXPECT_GT(Vector3::Dot(face, nrm[static_cast<size_t>(t[k])]), 0.f);
      }
      // A closed solid: every edge, between corners at the same places, is one face's
      // one way and another's the other way (no crack and no corner sitting on an edge).
      std::map<std::pair<std::array<float, 3>, std::array<float, 3>>, int> edges;
      // Edges are keyed by position and not by index, because corners that share a place but
      // differ in normal are separate vertices. The positions must match exactly: a tiny rounding
      // difference between two faces reads as a crack.
      auto at = [&](int i) {
        const Vector3& p = v[static_cast<size_t>(i)];
        return std::array<float, 3>{p.x, p.y, p.z};
      };
      for (size_t k = 0; k + 2 < t.size(); k += 3)
        for (size_t e = 0; e < 3; ++e) ++edges[{at(t[k + e]), at(t[k + (e + 1) % 3])}];
      for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << style << n;
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << style << n;
      }
    }
}

// WCAG relative luminance and contrast.
float Luminance(Color c) {
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
// The order of the colours does not matter. The result runs from 1 for equal luminance to 21 for
// white on black, which is 1.05 / 0.05.
float Contrast(Color a, Color b) {
  float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

TEST_F(ContentTest, ObstaclesStandOutOnEveryTheme) {
  const auto& t = content::Tables();
  ASSERT_GE(t.listStackColor.size(), 6u);
  // Stack and background colours are parallel lists, one entry per theme.
  ASSERT_EQ(t.listStackColor.size(), t.listBackgroundColor.size());
  const Color obstacle = Resources::Load<Material>("Materials/Obstacle")->color;
  for (auto& pair : t.listStackColor)
    for (int k = 0; k <= 10; ++k) {
      // Eleven steps from one end colour to the other, both included, since a blend in the middle
      // can come closer to the obstacle colour than either end does.
      Color c = Color::Lerp(pair.color1, pair.color2, static_cast<float>(k) / 10.f);
      EXPECT_GE(Contrast(c, obstacle), 3.f) << c.r << "," << c.g << "," << c.b;
    }
}

}  // namespace
