#include "shell/screens/ThemeTint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "levelgen/ColorManager.h"
#include "platform/scene/GameObject.h"

namespace Velmar {

using namespace ringfall;
using namespace ringfall::platform;

bool ThemeTint::Shaded(Source source, float shade, float alpha, Color& out) {
  ColorManager* colors = ColorManager::Instance();
  if (!colors || colors->listStackColor.empty() || colors->listBackgroundColor.empty()) return false;
  PairGradientColor tower = colors->GetStackGradient(), back = colors->GetBgGradient();
  Color c = source == Source::Tower         ? tower.color1
            : source == Source::TowerSecond ? tower.color2
            : source == Source::Backdrop    ? back.color1
                                            : back.color2;
  out = {std::min(1.f, c.r * shade), std::min(1.f, c.g * shade), std::min(1.f, c.b * shade), alpha};
  return true;
}

Color ThemeTint::Pick(Source source, float shade, float alpha, Color fallback) {
  Color shaded;
  return Shaded(source, shade, alpha, shaded) ? ReadableUnderWhite(shaded) : fallback;
}

namespace {
float ToLinear(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }
float ToSrgb(float v) { return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.f / 2.4f) - 0.055f; }
}  // namespace

float ThemeTint::Luminance(Color c) {
  return 0.2126f * ToLinear(c.r) + 0.7152f * ToLinear(c.g) + 0.0722f * ToLinear(c.b);
}

float ThemeTint::Contrast(Color a, Color b) {
  float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color ThemeTint::ReadableUnderWhite(Color c, float ratio) {
  // White's luminance is 1: the fill may be at most this light.
  const float most = 1.05f / ratio - 0.05f;
  const float lum = Luminance(c);
  if (lum <= most) return c;
  // Scaling the linear channels scales the luminance; a hair under, for rounding.
  const float k = most / lum * 0.995f;
  return {ToSrgb(ToLinear(c.r) * k), ToSrgb(ToLinear(c.g) * k), ToSrgb(ToLinear(c.b) * k), c.a};
}

void ThemeTint::Apply() {
  auto* g = gameObject()->GetComponent<Graphic>();
  if (!g) return;
  Color shaded, c = g->color();
  if (Shaded(source, shade, alpha, shaded)) {
    // The theme changes with the level, not with the frame: its readable colour
    // is worked out again only when the colour it is made from changes.
    if (!hasShaded || std::memcmp(&shaded, &lastShaded, sizeof shaded) != 0) {
      lastShaded = shaded;
      lastReadable = ReadableUnderWhite(shaded);
      hasShaded = true;
    }
    c = lastReadable;
  }
  if (hasPicked && c == picked) return;
  picked = c;
  hasPicked = true;
  g->SetColor(c);
}

void ThemeTint::OnEnable() {
  hasPicked = false;
  Apply();
}

void ThemeTint::LateUpdate() { Apply(); }

}  // namespace Velmar
