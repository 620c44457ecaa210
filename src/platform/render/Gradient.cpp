/*
 * Keeps colour and alpha keys in time order and blends between neighbouring keys on request.
 * SetKeys sorts both lists, and the search in Sample relies on that order. Evaluate samples the
 * two lists separately, then puts the alpha result into the colour, so the alpha of a colour key
 * does not reach the caller.
 */
#include "platform/render/Gradient.h"

#include <algorithm>

namespace ringfall::platform {

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  std::stable_sort(colorKeys.begin(), colorKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
  std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
  colorKeys_ = std::move(colorKeys);
  alphaKeys_ = std::move(alphaKeys);
}

namespace {
// Index i and fraction f such that the value lies between keys i and i + 1.
template <class Keys, class Get, class Mix>
auto Sample(const Keys& keys, float t, Get get, Mix mix) {
  if (t <= keys.front().time) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  size_t i = 0;
  while (i + 1 < keys.size() && keys[i + 1].time < t) ++i;
  float span = keys[i + 1].time - keys[i].time;
  // With keys at 0.2 and 0.6, a time of 0.3 gives f = 0.1 / 0.4 = 0.25, a quarter of the way to
  // the later key.
  float f = span > 0 ? (t - keys[i].time) / span : 0.f;
  return mix(get(keys[i]), get(keys[i + 1]), f);
}
}  // namespace

Color Gradient::Evaluate(float time) const {
  Color c = Color::White();
  if (!colorKeys_.empty())
    c = Sample(
        colorKeys_, time, [](const GradientColorKey& k) { return k.color; },
        [](Color a, Color b, float f) { return Color::Lerp(a, b, f); });
  float a = 1.f;
  if (!alphaKeys_.empty())
    a = Sample(
        alphaKeys_, time, [](const GradientAlphaKey& k) { return k.alpha; },
        [](float x, float y, float f) { return x + (y - x) * f; });
  c.a = a;
  return c;
}

}  // namespace ringfall::platform
