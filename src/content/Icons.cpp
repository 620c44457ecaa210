/*
 * Draws white icons from signed distance functions and hands them out as sprites. Get looks up a
 * per-kind table and, on the first request, has LoadOrPaint read the picture by name or call back
 * into Make, which picks a shape. PaintShape samples that shape over the pixel grid and stores the
 * coverage as alpha. Shapes are combined with plain arithmetic: min joins two of them, max with a
 * negated distance cuts one out of the other. The shine takes the same route but has its own
 * painter, which computes alpha directly.
 */
#include "content/Icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "content/Pictures.h"
#include "platform/math/Math.h"
#include "platform/ui/Texture2D.h"

namespace ringfall::content::Icons {

using namespace platform;

namespace {

constexpr float kStroke = 11.f;  // every line icon's stroke width, in pixels of 128
constexpr float kPi = std::numbers::pi_v<float>;

struct P {
  float x, y;
};

// Signed distances (negative inside), in pixels; y grows upwards.
float Segment(P p, P a, P b, float halfWidth) {
  float px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
  // t is the nearest point's place along a-b, clamped so that the ends come out round. The 1e-6
  // floor avoids dividing by zero when a and b coincide.
  float t = std::clamp((px * bx + py * by) / std::max(1e-6f, bx * bx + by * by), 0.f, 1.f);
  return std::hypot(px - bx * t, py - by * t) - halfWidth;
}
float Disc(P p, P c, float r) { return std::hypot(p.x - c.x, p.y - c.y) - r; }
// An arc of radius r about c between two angles (degrees, counter-clockwise from +x), with round ends.
float Arc(P p, P c, float r, float fromDeg, float toDeg, float halfWidth) {
  float a = std::atan2(p.y - c.y, p.x - c.x) * 180.f / kPi;
  // Turns the angle by whole circles into fromDeg..fromDeg + 360 before comparing, as atan2 only
  // gives -180..180. For the arc 60..360, -30 becomes 330 and counts as inside.
  auto inside = [&](float deg) {
    float lo = fromDeg, hi = toDeg;
    while (deg < lo) deg += 360.f;
    while (deg > lo + 360.f) deg -= 360.f;
    return deg <= hi;
  };
  // Within the sweep the nearest part is the ring itself; elsewhere it is one of the two end
  // discs.
  if (inside(a)) return std::fabs(std::hypot(p.x - c.x, p.y - c.y) - r) - halfWidth;
  auto end = [&](float deg) {
    float rad = deg * kPi / 180.f;
    return Disc(p, {c.x + r * std::cos(rad), c.y + r * std::sin(rad)}, halfWidth);
  };
  return std::min(end(fromDeg), end(toDeg));
}
// The size is the distance to the nearest edge; the sign comes from counting the edges crossed by
// a ray towards +x, an odd count meaning inside.
float Polygon(P p, const std::vector<P>& v) {
  float d = 1e9f;
  bool in = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    d = std::min(d, Segment(p, v[j], v[i], 0.f));
    // The y test comes first for a reason: it rejects horizontal edges, whose equal y values would
    // make the division below it divide by zero.
    if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      in = !in;
  }
  return in ? -d : d;
}
// hw and hh are the outer half sizes, corners included. With hw 24 and r 9, a point 24 to the side
// of the centre gives qx = 9, and 9 - 9 = 0: on the edge.
float Box(P p, P c, float hw, float hh, float r) {
  float qx = std::fabs(p.x - c.x) - (hw - r), qy = std::fabs(p.y - c.y) - (hh - r);
  return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}
// Keeps the band from -2 * halfWidth to 0, so the stroke lies wholly inside the shape's edge and
// does not enlarge it.
float Outline(float d, float halfWidth) { return std::fabs(d + halfWidth) - halfWidth; }

std::shared_ptr<Texture2D> PaintShape(const std::function<float(P)>& shape, int size = Size) {
  auto tex = Texture2D::Create(size, size);
  auto& px = tex->MutablePixels();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // 4 samples a pixel keep the thin strokes smooth.
      float a = 0;
      for (int s = 0; s < 4; ++s) {
        P p{static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(s % 2),
            static_cast<float>(y) + 0.25f + 0.5f * static_cast<float>(s / 2)};
        // Coverage falls from 1 to 0 across one pixel: a distance of -0.5 gives 1, 0 gives 0.5,
        // and 0.5 gives 0. This needs shapes to return true pixel distances.
        a += Mathf::Clamp01(0.5f - shape(p));
      }
      uint8_t* q = &px[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      // Transparent pixels are white too, so blending between neighbours at an edge brings in no
      // dark fringe.
      q[0] = q[1] = q[2] = 255;
      q[3] = static_cast<uint8_t>(std::lround(a * 0.25f * 255.f));
    }
  return tex;
}

constexpr float h = kStroke * 0.5f;

float Speaker(P p) {
  float body = Polygon(p, {{20, 50}, {42, 50}, {68, 26}, {68, 102}, {42, 78}, {20, 78}});
  return body;
}
float Waves(P p) { return std::min(Arc(p, {66, 64}, 22, -45, 45, h), Arc(p, {66, 64}, 40, -45, 45, h)); }
// Crossed widens this stroke by a further h + 4 = 9.5 pixels on either side to cut the gap, then
// joins the stroke itself back in.
float Slash(P p) { return Segment(p, {22, 20}, {108, 108}, h); }
// Cut a gap around the slash so it reads on top of what it crosses.
float Crossed(P p, float shape) { return std::min(std::max(shape, -(Slash(p) - h - 4.f)), Slash(p)); }

float Phone(P p) {
  float body = Outline(Box(p, {64, 64}, 24, 42, 9), h);
  float button = Disc(p, {64, 34}, 4.5f);
  float marks = std::min({Segment(p, {20, 50}, {20, 78}, h), Segment(p, {108, 50}, {108, 78}, h),
                          Segment(p, {8, 56}, {8, 72}, h * 0.8f), Segment(p, {120, 56}, {120, 72}, h * 0.8f)});
  return std::min({body, button, marks});
}

float Bag(P p) {
  float body = Box(p, {64, 50}, 40, 34, 10);
  float handle = Arc(p, {64, 84}, 18, 0, 180, h);
  float clasp = std::min(Disc(p, {46, 70}, 5.f), Disc(p, {82, 70}, 5.f));
  return std::min(std::max(body, -(clasp - 0.f)), handle);
}

// Ten corners, 36 degrees apart from straight up, alternate between radius 58 and 24. Subtracting
// 2 at the end grows the star by 2 pixels and rounds its points.
float StarShape(P p) {
  std::vector<P> v;
  for (int i = 0; i < 10; ++i) {
    float r = i % 2 == 0 ? 58.f : 24.f;
    float a = (90.f + 36.f * static_cast<float>(i)) * kPi / 180.f;
    v.push_back({64 + r * std::cos(a), 60 + r * std::sin(a)});
  }
  return Polygon(p, v) - 2.f;
}

float Cross(P p) { return std::min(Segment(p, {30, 30}, {98, 98}, h), Segment(p, {30, 98}, {98, 30}, h)); }

float HandShape(P p) {
  float finger = Segment(p, {52, 114}, {52, 62}, 9.f);
  float palm = Box(p, {68, 44}, 30, 30, 14);
  float knuckles = std::min({Segment(p, {68, 72}, {68, 62}, 8.f), Segment(p, {84, 68}, {84, 58}, 8.f)});
  float thumb = Segment(p, {38, 50}, {26, 66}, 8.f);
  return std::min({finger, palm, knuckles, thumb});
}

// The ring runs counter-clockwise from 60 to 360 degrees, leaving the upper right open; the head
// sits over the 60 degree end.
float RestartShape(P p) {
  float ring = Arc(p, {64, 64}, 38, 60, 360, h);
  float head = Polygon(p, {{64 + 19, 64 + 48}, {64 + 40, 64 + 16}, {64 + 4, 64 + 14}});
  return std::min(ring, head);
}

float VideoShape(P p) {
  float frame = Outline(Box(p, {64, 64}, 52, 40, 12), h);
  float play = Polygon(p, {{52, 44}, {52, 84}, {84, 64}});
  return std::min(frame, play);
}

float LockShape(P p) {
  float body = Box(p, {64, 46}, 38, 30, 8);
  float shackle = Arc(p, {64, 78}, 22, 0, 180, h);
  // The legs carry the shackle's ends from y 78 down to 70, below the body's top at 76, so that
  // the parts join.
  float legs = std::min(Segment(p, {42, 78}, {42, 70}, h), Segment(p, {86, 78}, {86, 70}, h));
  float hole = std::min(Disc(p, {64, 50}, 7.f), Segment(p, {64, 50}, {64, 34}, 3.5f));
  return std::min(std::max(body, -hole), std::min(shackle, legs));
}

float CoinShape(P p) {
  // A solid coin with its rim and a star cut out of it.
  float groove = std::fabs(Disc(p, {64, 64}, 47)) - 3.f;
  // Scaling the point up by 1.8 shrinks the star by as much; dividing the result by 1.8 turns it
  // back into pixels, which keeps the edge as soft as elsewhere.
  float star = StarShape({(p.x - 64) * 1.8f + 64, (p.y - 64) * 1.8f + 64}) / 1.8f;
  return std::max({Disc(p, {64, 64}, 58), -groove, -star});
}

float BackShape(P p) {
  float shaft = Segment(p, {36, 64}, {100, 64}, h);
  float head = std::min(Segment(p, {34, 64}, {62, 92}, h), Segment(p, {34, 64}, {62, 36}, h));
  return std::min(shaft, head);
}

float GiftShape(P p) {
  // A box under a wider lid, the ribbon cut through both, a bow of two loops on top.
  float box = Box(p, {64, 40}, 38, 30, 6);
  float lid = Box(p, {64, 80}, 46, 12, 5);
  float ribbon = std::fabs(p.x - 64) - 6.f;
  float body = std::max(std::min(box, lid), -ribbon);
  // The box reaches up to y 70 and the lid down to 68, so they overlap; cutting 65.5..70.5 is what
  // parts them.
  float gap = std::max(-(p.y - 68.f) - 2.5f, p.y - 68.f - 2.5f);  // a thin gap between the box and the lid
  body = std::max(body, -gap);
  float bow = std::min(Outline(Disc(p, {50, 104}, 13), h * 0.8f), Outline(Disc(p, {78, 104}, 13), h * 0.8f));
  float knot = Disc(p, {64, 96}, 7);
  return std::min({body, bow, knot});
}

// Each kind needs its own case here; a value without one yields null instead of a texture.
std::shared_ptr<Texture2D> Make(Kind kind) {
  const auto Paint = [](const std::function<float(P)>& shape) { return PaintShape(shape); };
  switch (kind) {
    case Kind::Sound:
      return Paint([](P p) { return std::min(Speaker(p), Waves(p)); });
    case Kind::SoundOff:
      return Paint([](P p) { return Crossed(p, std::min(Speaker(p), Waves(p))); });
    case Kind::Vibration:
      return Paint(Phone);
    case Kind::VibrationOff:
      return Paint([](P p) { return Crossed(p, Phone(p)); });
    case Kind::Shop:
      return Paint(Bag);
    case Kind::Star:
      return Paint(StarShape);
    case Kind::Close:
      return Paint(Cross);
    case Kind::Hand:
      return Paint(HandShape);
    case Kind::Restart:
      return Paint(RestartShape);
    case Kind::Video:
      return Paint(VideoShape);
    case Kind::Lock:
      return Paint(LockShape);
    case Kind::Coin:
      return Paint(CoinShape);
    case Kind::Back:
      return Paint(BackShape);
    case Kind::Gift:
      return Paint(GiftShape);
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<Texture2D> PaintShine() {
  constexpr int kSize = kShineSize;
  constexpr float c = kSize * 0.5f;
  auto tex = Texture2D::Create(kSize, kSize);
  auto& px = tex->MutablePixels();
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
      // r is 1 at the middle of a side and larger in the corners, where the fade clamps to 0.
      float r = std::hypot(dx, dy) / c;
      float a = std::atan2(dy, dx);
      // Twelve soft rays, fading out towards the edge, a glow at the middle.
      float ray = 0.5f + 0.5f * std::cos(a * 12.f);
      ray = ray * ray * ray;
      float fade = Mathf::Clamp01(1.f - r);
      // Halfway out along a ray this is 1.3 * 0.25 + 0.1 * 0.9 = 0.415. The glow ends at r = 0.6,
      // leaving just the rays beyond it.
      float alpha = Mathf::Clamp01(ray * fade * fade * 1.3f + std::max(0.f, 0.6f - r) * 0.9f);
      uint8_t* q = &px[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
      q[0] = q[1] = q[2] = 255;
      q[3] = static_cast<uint8_t>(std::lround(alpha * 255.f));
    }
  return tex;
}

std::shared_ptr<Sprite> Shine() {
  static std::shared_ptr<Sprite> made =
      Sprite::Create(LoadOrPaint(kShineName, kShineSize, PaintShine), static_cast<float>(kShineSize));
  return made;
}

std::vector<Kind> AllKinds() {
  std::vector<Kind> kinds;
  // Relies on Gift being the last kind and on the values running from 0 without holes. The table
  // in Get is sized by the same assumption, so a kind added after Gift means changing both.
  for (int k = 0; k <= static_cast<int>(Kind::Gift); ++k) kinds.push_back(static_cast<Kind>(k));
  return kinds;
}

// The name holds the enum's number, icon_0 for Sound up to icon_13 for Gift. Reordering the kinds
// therefore makes picture files painted earlier stand for the wrong icons until they are painted
// again.
std::string PictureName(Kind kind) { return "icon_" + std::to_string(static_cast<int>(kind)); }

// Draws afresh on each call, bypassing both the picture files and the sprites kept by Get.
std::shared_ptr<Texture2D> Paint(Kind kind) { return Make(kind); }

std::shared_ptr<Sprite> Get(Kind kind) {
  static std::array<std::shared_ptr<Sprite>, static_cast<size_t>(Kind::Gift) + 1> made;
  auto& slot = made[static_cast<size_t>(kind)];
  // An empty slot marks a kind not asked for yet; once filled, later calls share that sprite.
  if (!slot)
    slot = Sprite::Create(LoadOrPaint(PictureName(kind), Size, [kind] { return Make(kind); }), static_cast<float>(Size));
  return slot;
}

}  // namespace ringfall::content::Icons
