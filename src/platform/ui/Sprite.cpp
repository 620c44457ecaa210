#include "platform/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>

namespace ringfall::platform {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, Vector4 border) {
  if (!texture) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->texture_ = std::move(texture);
  s->rect_ = rect;
  s->pivot_ = pivot;
  s->pixelsPerUnit_ = pixelsPerUnit > 0.f ? pixelsPerUnit : 100.f;
  s->border_ = border;
  return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, float pixelsPerUnit) {
  if (!texture) return nullptr;
  Rect r{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return Create(std::move(texture), r, {0.5f, 0.5f}, pixelsPerUnit);
}

Rect Sprite::uvRect() const {
  float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
  return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

namespace Sprites {
namespace {
// How a shape repeats itself: every shape here is the same on both sides of the
// picture's middle lines; a round one also across its diagonal.
enum class Mirror { Quarter, Eighth };

// Fills a white w x h texture whose alpha is coverage(x, y) at each pixel centre.
// The shape is worked out for one quarter (or eighth) of the picture and mirrored
// into the rest: the pixel centres lie symmetrically to the exact bit, so the
// picture is the one a pass over every pixel paints, for a quarter (or an
// eighth) of the work, which the start-up pays for each shape the screens use.
template <class F>
std::shared_ptr<Texture2D> Paint(int w, int h, Mirror mirror, F coverage) {
  auto tex = Texture2D::Create(w, h);
  auto& px = tex->MutablePixels();
  auto put = [&](int x, int y, uint8_t a) {
    uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    p[0] = p[1] = p[2] = 255;
    p[3] = a;
  };
  const bool eighth = mirror == Mirror::Eighth && w == h;
  for (int y = 0; y < (h + 1) / 2; ++y)
    for (int x = eighth ? y : 0; x < (w + 1) / 2; ++x) {
      const float a = Mathf::Clamp01(coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
      // Rounds half up, as lround does for these non-negative values.
      const auto v = static_cast<uint8_t>(static_cast<double>(a * 255.f) + 0.5);
      const int mx = w - 1 - x, my = h - 1 - y;
      put(x, y, v), put(mx, y, v), put(x, my, v), put(mx, my, v);
      if (eighth) put(y, x, v), put(my, x, v), put(y, mx, v), put(my, mx, v);
    }
  return tex;
}
// The length of (x, y): the float hypot, worked in double precision as the C
// library's own is, without its call.
float Length(float x, float y) {
  return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
}
// Coverage of a pixel by a shape whose signed distance (negative inside) is d.
float Edge(float d) { return Mathf::Clamp01(0.5f - d); }

// The screens ask for the same shapes again and again (every button its circle,
// every card its rounded corners): a picture is painted once and shared by all
// the sprites made of it while any is alive (the splash's ring goes with the
// splash). Keyed by the shape and its numbers.
std::shared_ptr<Texture2D> Shared(const std::string& key, const std::function<std::shared_ptr<Texture2D>()>& paint) {
  static std::mutex lock;
  static std::map<std::string, std::weak_ptr<Texture2D>> made;
  std::lock_guard<std::mutex> hold(lock);
  std::weak_ptr<Texture2D>& slot = made[key];
  std::shared_ptr<Texture2D> tex = slot.lock();
  if (!tex) {
    tex = paint();
    slot = tex;
  }
  return tex;
}
std::string Key(const char* shape, std::initializer_list<float> numbers) {
  std::string k = shape;
  for (float n : numbers) k += ":" + std::to_string(n);
  return k;
}
}  // namespace

std::shared_ptr<Sprite> White() {
  auto tex = Texture2D::Create(4, 4);
  tex->Fill(Color::White());
  // Sampling the middle keeps bilinear filtering away from the edge.
  return Sprite::Create(tex, Rect{1, 1, 2, 2}, {0.5f, 0.5f}, 100.f);
}

std::shared_ptr<Sprite> Circle(int diameter) {
  diameter = std::max(2, diameter);
  float r = static_cast<float>(diameter) * 0.5f;
  auto tex = Shared(Key("circle", {r}), [&] {
    return Paint(diameter, diameter, Mirror::Eighth,
                 [r](float x, float y) { return Edge(Length(x - r, y - r) - (r - 0.5f)); });
  });
  return Sprite::Create(tex, static_cast<float>(diameter));
}

std::shared_ptr<Sprite> Ring(int diameter, float thickness) {
  diameter = std::max(2, diameter);
  float r = static_cast<float>(diameter) * 0.5f;
  float half = std::max(0.5f, thickness * 0.5f);
  float mid = r - 0.5f - half;
  auto tex = Shared(Key("ring", {r, half}), [&] {
    return Paint(diameter, diameter, Mirror::Eighth,
                 [=](float x, float y) { return Edge(std::fabs(Length(x - r, y - r) - mid) - half); });
  });
  return Sprite::Create(tex, static_cast<float>(diameter));
}

namespace {
// Signed distance to a rounded rectangle filling a w x h picture (negative inside).
float RoundedBox(float x, float y, float w, float h, float r) {
  float qx = std::fabs(x - w * 0.5f) - (w * 0.5f - r);
  float qy = std::fabs(y - h * 0.5f) - (h * 0.5f - r);
  return Length(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}
}  // namespace

std::shared_ptr<Sprite> RoundedRect(int width, int height, int radius) {
  width = std::max(2, width);
  height = std::max(2, height);
  radius = std::clamp(radius, 0, std::min(width, height) / 2);
  float w = static_cast<float>(width), h = static_cast<float>(height), rr = static_cast<float>(radius);
  auto tex = Shared(Key("rounded", {w, h, rr}), [&] {
    return Paint(width, height, Mirror::Quarter,
                 [=](float x, float y) { return Edge(RoundedBox(x, y, w, h, rr) + 0.5f); });
  });
  float b = static_cast<float>(radius);
  return Sprite::Create(tex, Rect{0, 0, w, h}, {0.5f, 0.5f}, 100.f, Vector4{b, b, b, b});
}

std::shared_ptr<Sprite> RoundedFrame(int width, int height, int radius, float thickness) {
  width = std::max(2, width);
  height = std::max(2, height);
  radius = std::clamp(radius, 1, std::min(width, height) / 2);
  float w = static_cast<float>(width), h = static_cast<float>(height), rr = static_cast<float>(radius);
  float half = std::max(thickness, 1.f) * 0.5f;
  auto tex = Shared(Key("frame", {w, h, rr, half}), [&] {
    return Paint(width, height, Mirror::Quarter,
                 [=](float x, float y) { return Edge(std::fabs(RoundedBox(x, y, w, h, rr) + 0.5f + half) - half); });
  });
  float b = std::max(static_cast<float>(radius), std::ceil(2.f * half) + 1.f);
  return Sprite::Create(tex, Rect{0, 0, w, h}, {0.5f, 0.5f}, 100.f, Vector4{b, b, b, b});
}

std::shared_ptr<Sprite> SoftDot(int diameter) {
  diameter = std::max(2, diameter);
  float r = static_cast<float>(diameter) * 0.5f;
  auto tex = Shared(Key("dot", {r}), [&] {
    return Paint(diameter, diameter, Mirror::Eighth, [r](float x, float y) {
      float t = Mathf::Clamp01(Length(x - r, y - r) / r);
      float a = 1.f - t;
      return a * a * (3.f - 2.f * a);  // smooth falloff
    });
  });
  return Sprite::Create(tex, static_cast<float>(diameter));
}
}  // namespace Sprites

}  // namespace ringfall::platform
