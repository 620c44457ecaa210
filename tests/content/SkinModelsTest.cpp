/*
 * Compares the generated ball models and pattern colours with the skin table they are built from.
 * SkinColorAt serves as the reference: the meshes' pictures are read back and held against it, and
 * the pattern tests sample it directly along directions from the ball's centre. The fixture tests
 * need the skins registered, since they load materials and prototypes by the paths given in the
 * table. The pattern tests at the end use looks made by hand and no engine.
 */
#include "content/SkinModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "foundation/Layers.h"
#include "platform/core/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Texture2D.h"
#include "player/PlayerFixture.h"

namespace ringfall::test {
namespace {

using content::SkinLook;
using content::SkinPattern;
using platform::Color;
using platform::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;

// Adds up the red, green and blue differences and ignores alpha, so the limits in these tests are
// on a scale from 0 to 3.
float ColorDistance(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

class SkinModelsTest : public PlayerTest {
 protected:
  void RegisterCatalogue() override { ASSERT_TRUE(content::RegisterSkins(engine->resources())); }
  // There is no fallback here: value() throws if the table cannot be loaded, which fails the test
  // before its body runs instead of letting it loop over nothing.
  std::vector<content::SkinEntry> table = content::LoadSkinTable().value();
};

TEST_F(SkinModelsTest, EverySkinHasItsShardMaterialAndBallModel) {
  for (const auto& e : table) {
    SCOPED_TRACE(e.skin.id);
    auto* material = platform::Resources::Load<platform::Material>("Materials/" + e.skin.material);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shader, content::kShardShader);
    EXPECT_EQ(material->color, e.look.base);

    auto* prototype = platform::Resources::Load<platform::GameObject>(e.skin.ballAsset);
    ASSERT_NE(prototype, nullptr);
    // The checks run on an instance, as it would appear in play, so layer, mesh and material must
    // all survive the copying from the prototype.
    platform::GameObject* ball = platform::Instantiate(prototype);
    EXPECT_EQ(ball->layer(), Layers::Gameplay);
    auto* filter = ball->GetComponent<platform::MeshFilter>();
    auto* renderer = ball->GetComponent<platform::MeshRenderer>();
    ASSERT_TRUE(filter && filter->sharedMesh() && renderer && renderer->sharedMaterial());
    EXPECT_EQ(renderer->sharedMaterial()->shader, content::kBallShader);

    const platform::Mesh& mesh = *filter->sharedMesh();
    ASSERT_GT(mesh.vertexCount(), 0);
    ASSERT_EQ(mesh.colors().size(), mesh.vertices().size());
    ASSERT_EQ(mesh.normals().size(), mesh.vertices().size());
    ASSERT_EQ(mesh.uv().size(), mesh.vertices().size());
    for (const Vector3& v : mesh.vertices()) ASSERT_NEAR(v.Magnitude(), content::kBallModelRadius, 1e-4f);
    // Half the height has to equal the radius as well. Vertices that all lie on the sphere but
    // stop short of the poles would pass the check above and fail this one.
    EXPECT_NEAR(mesh.bounds().extents.y, content::kBallModelRadius, 1e-3f);
    const auto& t = mesh.triangles();
    ASSERT_EQ(t.size() % 3, 0u);
    for (size_t i = 0; i < t.size(); i += 3) {
      Vector3 a = mesh.vertices()[t[i]], b = mesh.vertices()[t[i + 1]], c = mesh.vertices()[t[i + 2]];
      // The cross product points to the side from which the corners run in order, and its length
      // is twice the area. a + b + c points outwards from the centre, so a positive dot product
      // means the triangle faces out. For corners (1,0,0), (0,1,0), (0,0,1) the cross product is
      // (1,1,1) and the dot product 3; swapping two corners gives -3.
      Vector3 face = Vector3::Cross(b - a, c - a);
      ASSERT_GT(face.Magnitude(), 1e-7f) << "no triangle without area";
      ASSERT_GT(Vector3::Dot(face, a + b + c), 0.f) << "triangle " << i / 3 << " faces inwards";
    }
  }
}

// A smooth ball is white and wears its pattern as a picture: in the middle of
// every triangle the picture, read at the uv the corners give it, shows the
// skin's colour there (a pattern turned, mirrored or upside down would not).
TEST_F(SkinModelsTest, TheBallWearsItsPatternWhereTheSphereHasIt) {
  for (const auto& e : table) {
    SCOPED_TRACE(e.skin.id);
    auto* prototype = platform::Resources::Load<platform::GameObject>(e.skin.ballAsset);
    ASSERT_NE(prototype, nullptr);
    const auto& material = prototype->GetComponent<platform::MeshRenderer>()->sharedMaterial();
    const auto& mesh = *prototype->GetComponent<platform::MeshFilter>()->sharedMesh();
    // Faceted balls carry their colours in the vertices and have no picture to compare.
    if (e.look.pattern == SkinPattern::Facets) {
      EXPECT_EQ(material->mainTexture, nullptr);
      continue;
    }
    ASSERT_NE(material->mainTexture, nullptr);
    const platform::Texture2D& picture = *material->mainTexture;
    for (const Color& c : mesh.colors()) ASSERT_EQ(c, Color::White());
    const auto& t = mesh.triangles();
    // Counts triangles whose middle shows the wrong colour. The limit uses whole-number division:
    // 960 triangles give 96, so at most 95 may be off.
    int off = 0;
    for (size_t i = 0; i < t.size(); i += 3) {
      platform::Vector2 uv{};
      Vector3 at{};
      for (size_t k = 0; k < 3; ++k) {
        // The mean of the three uvs is the picture's point for the middle of the triangle. A
        // triangle across the picture's side edge needs corners with continuous uvs: 0.98, 0.98
        // and 0.02 would average 0.66 and read a far-off spot. The positions are only summed,
        // since the sum points the same way as the middle and the direction is what matters here.
        uv = uv + mesh.uv()[static_cast<size_t>(t[i + k])] / 3.f;
        at = at + mesh.vertices()[static_cast<size_t>(t[i + k])];
      }
      const Color shown = picture.GetPixelBilinear(uv.x, uv.y);
      if (ColorDistance(shown, content::SkinColorAt(e.look, at)) > 0.15f) ++off;
    }
    // Only a middle on a sharp edge of the pattern may fall between two colours.
    EXPECT_LT(off, static_cast<int>(t.size() / 3) / 10);
  }
}

TEST_F(SkinModelsTest, FacetedSkinsAreFlatShaded) {
  for (const auto& e : table) {
    if (e.look.pattern != SkinPattern::Facets) continue;
    SCOPED_TRACE(e.skin.id);
    auto mesh = content::BuildBallMesh(e.look);
    const auto& t = mesh->triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
      // With the same normal and colour at its corners a triangle has nothing to blend, so it
      // shows as one flat tone. Facets that meet at an edge therefore need vertices of their own;
      // sharing them would smooth the edge away.
      EXPECT_EQ(mesh->normals()[t[i]], mesh->normals()[t[i + 1]]);
      EXPECT_EQ(mesh->colors()[t[i]], mesh->colors()[t[i + 2]]);
    }
    EXPECT_LT(mesh->triangles().size() / 3, 400u) << "a gem has few, large facets";
  }
}

// The skins seen from the same fixed directions must not look alike.
TEST_F(SkinModelsTest, BallsDifferVisibly) {
  std::vector<Vector3> directions;
  for (int i = 0; i < 400; ++i) {
    // Spreads 400 directions evenly over the sphere. The heights go in equal steps from 0.9975
    // down to -0.9975, which cuts the sphere into bands of equal area, and r is the circle's
    // radius at that height. Turning by 2.4 radians, close to the golden angle, keeps successive
    // points from lining up.
    float y = 1.f - (2.f * i + 1.f) / 400.f, r = std::sqrt(1.f - y * y), a = 2.4f * i;
    directions.push_back({r * std::cos(a), y, r * std::sin(a)});
  }
  for (size_t i = 0; i < table.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      float sum = 0;
      for (Vector3 d : directions)
        sum += ColorDistance(content::SkinColorAt(table[i].look, d), content::SkinColorAt(table[j].look, d));
      // The limit is on the mean over all directions. Two skins that differ by 1.0 on a quarter of
      // the ball and match elsewhere average 0.25, which is not enough.
      EXPECT_GT(sum / directions.size(), 0.25f) << table[i].skin.id << " looks like " << table[j].skin.id;
    }
  }
}

// Counts the stretches of accent met along a circle of the sphere.
int AccentRuns(const SkinLook& look, bool roundTheEquator) {
  int runs = 0;
  bool was = false, first = false;
  // Fine enough to place many samples in each stripe or band. Both ends are sampled, so round the
  // equator the last point closes the circle on the first.
  const int steps = 2000;
  for (int k = 0; k <= steps; ++k) {
    float t = static_cast<float>(k) / steps;
    // The circle lies a little above the equator, so a pattern with an edge exactly at height 0 is
    // not sampled along that edge. The meridian climbs from the south pole at t = 0 to the north
    // pole at t = 1.
    Vector3 p = roundTheEquator ? Vector3{std::cos(2 * kPi * t), 0.05f, std::sin(2 * kPi * t)}
                                : Vector3{std::cos(kPi * (t - 0.5f)) * 0.999f, std::sin(kPi * (t - 0.5f)), 0.f};
    // A sample counts as accent once it is more than halfway from base to accent, so a soft edge
    // is crossed once. For 0.1 grey against 0.9 grey the full distance is 2.4 and the threshold
    // 1.2.
    bool is = ColorDistance(content::SkinColorAt(look, p), look.base) > 0.5f * ColorDistance(look.accent, look.base);
    if (k == 0)
      first = is;
    else if (is && !was)
      ++runs;
    was = is;
  }
  // Round a closed circle every run starts once; along a meridian the first run
  // may start at the pole.
  return runs + (first && !roundTheEquator ? 1 : 0);
}

// Solid has no accent whatever its count. A checker of 16 cells alternates, so only 8 of them are
// accent. Bands and waves are counted from pole to pole, where a run may be cut off at either end,
// hence a range instead of one number.
TEST(SkinPatterns, CountsShowAsOften) {
  SkinLook look;
  look.base = {0.1f, 0.1f, 0.1f, 1};
  look.accent = {0.9f, 0.9f, 0.9f, 1};
  const struct {
    SkinPattern pattern;
    int count;
    bool roundTheEquator;
    int low, high;
  } cases[] = {
      {SkinPattern::Solid, 5, true, 0, 0},      {SkinPattern::Stripes, 9, true, 9, 9},
      {SkinPattern::Stripes, 12, true, 12, 12}, {SkinPattern::Swirl, 4, true, 4, 4},
      {SkinPattern::Checker, 16, true, 8, 8},   {SkinPattern::Bands, 7, false, 6, 8},
      {SkinPattern::Waves, 3, false, 2, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pattern));
    look.pattern = c.pattern;
    look.count = c.count;
    int runs = AccentRuns(look, c.roundTheEquator);
    EXPECT_GE(runs, c.low);
    EXPECT_LE(runs, c.high);
  }
}

TEST(SkinPatterns, GlowBrightensTheAccent) {
  SkinLook look;
  look.base = {0, 0, 0, 1};
  look.accent = {0.8f, 0.3f, 0.f, 1};
  look.pattern = SkinPattern::Stripes;
  look.count = 2;
  Vector3 onStripe{-1, 0, 0.01f};
  // The same direction is read before and after glow is raised, so the whole difference in
  // brightness comes from the glow. The final check makes sure the added light leaves alpha at 1.
  Color plain = content::SkinColorAt(look, onStripe);
  look.glow = 1.f;
  Color glowing = content::SkinColorAt(look, onStripe);
  EXPECT_GT(glowing.r + glowing.g + glowing.b, plain.r + plain.g + plain.b + 0.2f);
  EXPECT_EQ(glowing.a, 1.f);
}

}  // namespace
}  // namespace ringfall::test
