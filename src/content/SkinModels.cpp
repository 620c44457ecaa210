#include "content/SkinModels.h"

#include "content/BallFaces.h"
#include "content/Pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>

#include "foundation/Layers.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Texture2D.h"

namespace ringfall::content {

using platform::Color;
using platform::FilterMode;
using platform::Material;
using platform::Mesh;
using platform::Texture2D;
using platform::TextureWrapMode;
using platform::Vector2;
using platform::Vector3;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

float SmoothStep(float edge0, float edge1, float x) {
  float t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3.f - 2.f * t);
}

// A square wave of period 1 with softened edges: 0 on the first half, 1 on the second.
float SoftSquare(float phase, float sharpness) {
  return Clamp01(0.5f - 0.5f * sharpness * std::sin(2.f * kPi * phase));
}

float AngleFromDot(float dot) { return std::acos(std::clamp(dot, -1.f, 1.f)); }

// Angle in radians from a unit vector to the nearest of `points`.
float NearestAngle(Vector3 p, const std::vector<Vector3>& points) {
  float best = -1.f;
  for (const Vector3& c : points) best = std::max(best, Vector3::Dot(p, c));
  return AngleFromDot(best);
}

// Points spread over the unit sphere by a fixed hash: the same for every run and
// every seed, so a skin always looks the same.
std::vector<Vector3> MakeScatteredPoints(int n, uint32_t salt) {
  std::vector<Vector3> out;
  out.reserve(static_cast<size_t>(n));
  uint32_t h = 0x9E3779B9u ^ salt;
  auto next = [&h] {
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
  };
  for (int i = 0; i < n; ++i) {
    float y = next() * 2.f - 1.f;
    float a = next() * 2.f * kPi;
    float r = std::sqrt(std::max(0.f, 1.f - y * y));
    out.push_back({r * std::cos(a), y, r * std::sin(a)});
  }
  return out;
}

// Points spread evenly (a golden-angle spiral from pole to pole).
std::vector<Vector3> MakeEvenPoints(int n) {
  std::vector<Vector3> out;
  const float golden = kPi * (3.f - std::sqrt(5.f));
  for (int i = 0; i < n; ++i) {
    float y = 1.f - (2.f * static_cast<float>(i) + 1.f) / static_cast<float>(n);
    float r = std::sqrt(std::max(0.f, 1.f - y * y));
    float a = golden * static_cast<float>(i);
    out.push_back({r * std::cos(a), y, r * std::sin(a)});
  }
  return out;
}

// The point sets are asked for at every vertex and every pixel of a skin's
// picture: each set is made once (everything runs on the main thread).
const std::vector<Vector3>& ScatteredPoints(int n, uint32_t salt) {
  static std::map<std::pair<int, uint32_t>, std::vector<Vector3>> made;
  auto [it, fresh] = made.try_emplace({n, salt});
  if (fresh) it->second = MakeScatteredPoints(n, salt);
  return it->second;
}
const std::vector<Vector3>& EvenPoints(int n) {
  static std::map<int, std::vector<Vector3>> made;
  auto [it, fresh] = made.try_emplace(n);
  if (fresh) it->second = MakeEvenPoints(n);
  return it->second;
}

// The closed curve of a sports ball's seam: a + b = 1 keeps it on the unit sphere.
std::vector<Vector3> SeamCurve() {
  constexpr float a = 0.72f, b = 0.28f;
  const float c = 2.f * std::sqrt(a * b);
  std::vector<Vector3> out;
  for (int i = 0; i < 720; ++i) {
    float t = 2.f * kPi * static_cast<float>(i) / 720.f;
    out.push_back(
        {a * std::cos(t) + b * std::cos(3.f * t), c * std::sin(2.f * t), a * std::sin(t) - b * std::sin(3.f * t)});
  }
  return out;
}

}  // namespace

float SkinAccentAt(const SkinLook& look, Vector3 p) {
  const int n = std::max(look.count, 1);
  const float lat = std::asin(std::clamp(p.y, -1.f, 1.f));
  const float lon = std::atan2(p.z, p.x);
  const float latN = lat / kPi + 0.5f;          // 0 at the bottom pole, 1 at the top
  const float lonN = lon / (2.f * kPi) + 0.5f;  // once round
  switch (look.pattern) {
    case SkinPattern::Solid:
      return 0.f;
    case SkinPattern::Seam: {
      static const std::vector<Vector3> curve = SeamCurve();
      return 1.f - SmoothStep(0.05f, 0.09f, NearestAngle(p, curve));
    }
    case SkinPattern::Waves:
      return SoftSquare(latN * static_cast<float>(n) + 0.12f * std::sin(5.f * lon), 3.f);
    case SkinPattern::Veins: {
      // The edges between scattered cells look like cracks.
      const std::vector<Vector3>& cells = ScatteredPoints(n * 4, 17);
      float first = -1.f, second = -1.f;  // the two largest dots: the two nearest cells
      for (const Vector3& c : cells) {
        const float d = Vector3::Dot(p, c);
        if (d > first) {
          second = first;
          first = d;
        } else if (d > second) {
          second = d;
        }
      }
      return 1.f - SmoothStep(0.03f, 0.08f, AngleFromDot(second) - AngleFromDot(first));
    }
    case SkinPattern::Swirl:
      return SoftSquare(lonN * static_cast<float>(n) + latN * 1.2f, 3.f);
    case SkinPattern::Bands:
      return SoftSquare(latN * static_cast<float>(n) - 0.25f, 3.f);
    case SkinPattern::Stripes:
      return SoftSquare(lonN * static_cast<float>(n), 4.f);
    case SkinPattern::Speckles:
      return 1.f - SmoothStep(0.06f, 0.1f, NearestAngle(p, ScatteredPoints(n, 91)));
    case SkinPattern::Facets: {
      // Facets turned towards the light from above-front take the accent.
      const Vector3 light = Vector3{0.35f, 0.8f, -0.5f}.Normalized();
      return 0.6f * std::pow(std::max(0.f, Vector3::Dot(p, light)), 3.f);
    }
    case SkinPattern::Marbled: {
      // Streaks along a warped direction: a few broad wobbles, not fine ripples.
      float warp = p.x + 0.35f * std::sin(1.7f * p.y + 0.6f) + 0.25f * std::cos(2.3f * p.z);
      float s = std::sin(0.5f * kPi * static_cast<float>(n) * warp);
      return 0.85f * (1.f - SmoothStep(0.f, 0.35f, std::fabs(s)));
    }
    case SkinPattern::Checker: {
      float u = std::sin(kPi * lonN * static_cast<float>(n));
      float v = std::sin(kPi * latN * static_cast<float>(std::max(n / 2, 1)));
      return Clamp01(0.5f + 3.f * u * v);
    }
    case SkinPattern::Dots: {
      const float radius = 0.3f * std::sqrt(4.f * kPi / static_cast<float>(n));
      return 1.f - SmoothStep(radius, radius + 0.04f, NearestAngle(p, EvenPoints(n)));
    }
  }
  return 0.f;
}

namespace {

Vector3 OnSphere(float lat, float lon) {
  return {std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
}

}  // namespace

Color SkinColorAt(const SkinLook& look, Vector3 direction) {
  const Vector3 p = direction.Normalized();
  // A glowing accent is drawn brighter.
  const Color accent = Color::Lerp(look.accent, Color::White(), 0.3f * look.glow);
  Color c = Color::Lerp(look.base, accent, SkinAccentAt(look, p));
  c.a = 1.f;
  return c;
}

std::shared_ptr<Mesh> BuildBallMesh(const SkinLook& look, int rings, int segments) {
  const bool flat = look.pattern == SkinPattern::Facets;
  if (flat) {
    segments = std::max(look.count, 4);
    rings = std::max(look.count / 2, 3);
  }
  rings = std::max(rings, 2);
  segments = std::max(segments, 3);
  auto mesh = std::make_shared<Mesh>("Ball");
  std::vector<Vector3> vertices, normals;
  std::vector<Color> colors;
  std::vector<Vector2> uvs;
  std::vector<int> triangles;
  auto latAt = [&](int r) { return -kPi / 2.f + kPi * static_cast<float>(r) / static_cast<float>(rings); };
  auto lonAt = [&](int s) { return 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments); };

  if (!flat) {
    // Shared vertices; the first and last column meet at the seam with their own uvs.
    for (int r = 0; r <= rings; ++r) {
      for (int s = 0; s <= segments; ++s) {
        Vector3 n = OnSphere(latAt(r), lonAt(s));
        vertices.push_back(n * kBallModelRadius);
        normals.push_back(n);
        // The pattern is in the ball's picture (BallPattern), by these uvs.
        colors.push_back(Color::White());
        uvs.push_back(
            {static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(r) / static_cast<float>(rings)});
      }
    }
  }
  auto index = [&](int r, int s) { return r * (segments + 1) + s; };
  // Two triangles per quad, wound so that their face normal points outwards;
  // the one that would have no area at a pole is left out.
  auto addTriangle = [&](int r0, int s0, int r1, int s1, int r2, int s2) {
    if (!flat) {
      triangles.insert(triangles.end(), {index(r0, s0), index(r1, s1), index(r2, s2)});
      return;
    }
    Vector3 a = OnSphere(latAt(r0), lonAt(s0)), b = OnSphere(latAt(r1), lonAt(s1)), c = OnSphere(latAt(r2), lonAt(s2));
    Vector3 normal = Vector3::Cross(b - a, c - a).Normalized();
    Color color = SkinColorAt(look, a + b + c);
    for (Vector3 v : {a, b, c}) {
      triangles.push_back(static_cast<int>(vertices.size()));
      vertices.push_back(v * kBallModelRadius);
      normals.push_back(normal);
      colors.push_back(color);
      uvs.push_back({0.5f + std::atan2(v.z, v.x) / (2.f * kPi), 0.5f + std::asin(std::clamp(v.y, -1.f, 1.f)) / kPi});
    }
  };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      if (r + 1 < rings) addTriangle(r, s, r + 1, s, r + 1, s + 1);
      if (r > 0) addTriangle(r, s, r + 1, s + 1, r, s + 1);
    }
  }
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetColors(std::move(colors));
  mesh->SetUVs(std::move(uvs));
  mesh->SetTriangles(std::move(triangles));
  return mesh;
}

std::shared_ptr<Texture2D> PaintBallPattern(const SkinLook& look) {
  auto picture = Texture2D::Create(kBallPatternSize, kBallPatternSize);
  // Texel (x, y) covers longitude 360 (x + 0.5) / size and latitude from the
  // south pole 180 (y + 0.5) / size, as the sphere's uvs name them.
  const float step = 1.f / static_cast<float>(kBallPatternSize);
  for (int y = 0; y < kBallPatternSize; ++y) {
    const float lat = -kPi / 2.f + kPi * (static_cast<float>(y) + 0.5f) * step;
    for (int x = 0; x < kBallPatternSize; ++x)
      picture->SetPixel(x, y, SkinColorAt(look, OnSphere(lat, 2.f * kPi * (static_cast<float>(x) + 0.5f) * step)));
  }
  picture->Apply();
  return picture;
}

std::string BallPatternName(const SkinEntry& entry) { return "pattern_" + entry.skin.id; }

std::shared_ptr<Texture2D> BallPattern(const SkinEntry& entry) {
  if (entry.look.pattern == SkinPattern::Facets) return nullptr;
  auto picture = LoadOrPaint(BallPatternName(entry), kBallPatternSize, [look = entry.look] { return PaintBallPattern(look); });
  picture->filterMode = FilterMode::Bilinear;
  picture->wrapMode = TextureWrapMode::Clamp;
  return picture;
}

std::shared_ptr<Material> BuildShardMaterial(const SkinEntry& entry) {
  auto material = std::make_shared<Material>(kShardShader, entry.look.base);
  material->name = entry.skin.material;
  return material;
}

void RegisterSkinModels(platform::Resources& resources, const std::vector<SkinEntry>& entries) {
  for (const SkinEntry& entry : entries) {
    resources.AddFactory<Material>("Materials/" + entry.skin.material, [entry] { return BuildShardMaterial(entry); });
    resources.RegisterTemplate(entry.skin.ballAsset, [entry] {
      const std::string& path = entry.skin.ballAsset;
      platform::GameObject* root = platform::CreateObject(path.substr(path.find_last_of('/') + 1));
      root->SetLayer(Layers::Gameplay);
      root->AddComponent<platform::MeshFilter>(BuildBallMesh(entry.look));
      auto surface = std::make_shared<Material>(kBallShader, Color::White());
      surface->mainTexture = BallPattern(entry);
      surface->name = entry.skin.id;
      root->AddComponent<platform::MeshRenderer>(std::move(surface));
      AddFace(root, entry.look.face);
      return root;
    });
  }
}

}  // namespace ringfall::content
