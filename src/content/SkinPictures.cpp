#include "content/SkinPictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/BallFaces.h"
#include "content/Pictures.h"
#include "content/SkinModels.h"
#include "platform/core/Resources.h"
#include "platform/effects/Light.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Texture2D.h"

namespace ringfall::content {

using platform::Color;
using platform::Sprite;
using platform::Texture2D;
using platform::Vector3;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The ball is seen a little from above, as the game's camera sees it.
constexpr float kTiltDeg = 14.f;
// The ball's radius as a share of half the picture: a margin for the edge's soft pixels.
constexpr float kFill = 0.94f;
// The key light and its colour, as the game lights the ball when the scene has no light of its own.
const Vector3 kLight = Vector3{-0.45f, 0.8f, -0.55f}.Normalized();
constexpr Color kLightColor{1.f, 0.97f, 0.92f, 1.f};

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
float SmoothStep(float a, float b, float x) {
  float t = Clamp01((x - a) / (b - a));
  return t * t * (3.f - 2.f * t);
}
Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color Sum(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a}; }
Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a}; }

// The dark edge inside the ball's outline and the light rim within it, which keep
// the ball apart from a tower of its own colour, as the game's ball shader draws
// them: `facing` is the cosine between the surface and the view. A faceted skin
// darkens whole facets and has no rim.
constexpr float kEdgeReach = 0.42f;  // the game's "Custom/Ball" surface
Color Edge(Color c, float facing, bool rim) {
  const float dark = Clamp01((kEdgeReach - facing) * 12.f);
  const float light = rim ? Clamp01((kEdgeReach + 0.14f - facing) * 12.f) - dark : 0.f;
  const float lum = Clamp01(0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b);
  const Color lit = Color::Lerp(c, Color::White(), 0.5f * (1.f - lum) * light);
  return Scaled({lit.r, lit.g, lit.b, c.a}, 1.f - 0.75f * dark);
}

// The view turned into the ball model's frame (x right, y up, the face towards -z),
// the ball turned by `turnDeg` about its vertical axis.
struct View {
  explicit View(float turnDeg = 0.f) : cosY(std::cos(turnDeg * kPi / 180.f)), sinY(std::sin(turnDeg * kPi / 180.f)) {}
  float cosT = std::cos(kTiltDeg * kPi / 180.f), sinT = std::sin(kTiltDeg * kPi / 180.f);
  float cosY, sinY;
  // A direction seen at (x, y, z) in the picture's frame (z away from the eye).
  Vector3 ToModel(Vector3 v) const {
    const Vector3 tilted{v.x, v.y * cosT - v.z * sinT, v.y * sinT + v.z * cosT};
    return {tilted.x * cosY + tilted.z * sinY, tilted.y, -tilted.x * sinY + tilted.z * cosY};
  }
  Vector3 Eye() const { return ToModel({0, 0, -1}); }  // towards the eye
};

// The direction the facet containing `p` faces: its cell's centre on the sphere
// (the Facets pattern is a flat-shaded sphere of `count` segments).
Vector3 FacetNormal(const SkinLook& look, Vector3 p) {
  const int segments = std::max(look.count, 4), rings = std::max(look.count / 2, 3);
  const float lat = std::asin(std::clamp(p.y, -1.f, 1.f)), lon = std::atan2(p.z, p.x);
  const float ringStep = kPi / static_cast<float>(rings), segStep = 2.f * kPi / static_cast<float>(segments);
  const float cLat = -kPi / 2.f + (std::floor((lat + kPi / 2.f) / ringStep) + 0.5f) * ringStep;
  const float cLon = (std::floor(lon / segStep) + 0.5f) * segStep;
  return {std::cos(cLat) * std::cos(cLon), std::sin(cLat), std::cos(cLat) * std::sin(cLon)};
}

// The lit colour of the ball's surface where its unit normal is `n`.
Color Shade(const SkinLook& look, Vector3 n, Vector3 eye) {
  const bool flat = look.pattern == SkinPattern::Facets;
  const Vector3 normal = flat ? FacetNormal(look, n) : n;
  const Color albedo = SkinColorAt(look, normal);
  const platform::AmbientLight& amb = platform::RenderSettings::ambient();
  const Color ambient = Color::Lerp(amb.ground, amb.sky, normal.y * 0.5f + 0.5f);
  const float diffuse = std::max(Vector3::Dot(normal, kLight), 0.f);
  Color c = Times(albedo, Sum(ambient, Scaled(kLightColor, diffuse)));
  // The highlight: small and bright on glossy skins, broad and faint on matte ones.
  const Vector3 half = (kLight + eye).Normalized();
  const float power = 10.f + 110.f * look.gloss * look.gloss;
  const float strength = 0.15f + 0.85f * look.gloss;
  const float spec = diffuse > 0.f ? strength * std::pow(std::max(Vector3::Dot(normal, half), 0.f), power) : 0.f;
  c = Sum(c, Scaled(kLightColor, spec));
  // Glossy skins mirror a soft sky, most at grazing angles.
  const Vector3 r = normal * (2.f * Vector3::Dot(normal, eye)) - eye;
  const float facing = 1.f - std::max(Vector3::Dot(normal, eye), 0.f);
  const float mirror = 0.3f * look.gloss * (0.25f + 0.75f * facing * facing);
  c = Sum(c,
          Scaled(Color::Lerp(Scaled(amb.ground, 0.5f), Scaled(amb.sky, 1.3f), SmoothStep(-0.3f, 0.7f, r.y)), mirror));
  // A glowing accent shines whatever the light.
  if (look.glow > 0.f) {
    const Color bright = Color::Lerp(look.accent, Color::White(), 0.3f * look.glow);
    c = Color::Lerp(c, bright, look.glow * 0.85f * SkinAccentAt(look, normal));
  }
  c = Edge(c, std::fabs(Vector3::Dot(normal, eye)), !flat);
  return {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), 1.f};
}

}  // namespace

std::shared_ptr<Texture2D> PaintSkinPicture(const SkinEntry& entry, int size) {
  return PaintBall(entry.look, size, 0.f);
}

std::shared_ptr<Texture2D> PaintBall(const SkinLook& look, int size, float turnDeg) {
  size = std::max(size, 8);
  const View view(turnDeg);
  const Vector3 eye = view.Eye();
  // The smiling face, where its sprite sits on the model: the plane z = -0.505 of
  // a ball of radius 0.5, centred 0.04 above the middle, 0.8 across; in units of
  // the ball's radius here.
  const std::shared_ptr<Sprite> face = MakeFace(FaceKind::Up, look.face);
  const Texture2D& faceTex = *face->texture();
  constexpr float kFacePlane = -1.01f, kFaceY = 0.08f, kFaceWidth = 1.6f;

  auto tex = Texture2D::Create(size, size);
  const float half = static_cast<float>(size) * 0.5f;
  const float radius = half * kFill;  // pixels
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      // Pixel centre in units of the ball's radius, y up.
      float x = (static_cast<float>(px) + 0.5f - half) / radius;
      float y = (static_cast<float>(py) + 0.5f - half) / radius;
      const float dist = std::sqrt(x * x + y * y);
      // Coverage of the round edge, anti-aliased over one pixel.
      const float alpha = Clamp01(0.5f - (dist - 1.f) * radius);
      if (alpha <= 0.f && dist > 1.f + 2.f / radius) continue;  // stays clear (and black)
      // Outside and on the edge, the colour of the nearest point of the rim, so
      // filtering at the edge blends with the ball's colour, not with black.
      if (dist > 0.999f) {
        x *= 0.999f / dist;
        y *= 0.999f / dist;
      }
      const float z = -std::sqrt(std::max(0.f, 1.f - x * x - y * y));
      const Vector3 n = view.ToModel({x, y, z}).Normalized();
      Color c = Shade(look, n, eye);
      // The face: where the line of sight meets its plane.
      const Vector3 from = view.ToModel({x, y, -4.f}), along = view.ToModel({0, 0, 1});
      if (std::fabs(along.z) > 1e-4f) {
        const float t = (kFacePlane - from.z) / along.z;
        const Vector3 at = from + along * t;
        const float u = at.x / kFaceWidth + 0.5f, v = (at.y - kFaceY) / kFaceWidth + 0.5f;
        if (u >= 0.f && u <= 1.f && v >= 0.f && v <= 1.f) {
          // One colour: only its coverage is read from the sprite.
          c = Color::Lerp(c, {look.face.r, look.face.g, look.face.b, 1.f}, faceTex.GetPixelBilinear(u, v).a);
        }
      }
      c.a = alpha;
      tex->SetPixel(px, py, c);
    }
  tex->Apply();
  return tex;
}

std::string SkinPictureName(const SkinEntry& entry) { return "skin_" + entry.skin.image; }

void RegisterSkinPictures(platform::Resources& resources, const std::vector<SkinEntry>& entries) {
  for (const SkinEntry& entry : entries)
    resources.AddFactory<Sprite>("Sprites/" + entry.skin.image, [entry] {
      auto tex = LoadOrPaint(SkinPictureName(entry), kSkinPictureSize, [&entry] { return PaintSkinPicture(entry); });
      return Sprite::Create(std::move(tex), static_cast<float>(kSkinPictureSize));
    });
}

}  // namespace ringfall::content
