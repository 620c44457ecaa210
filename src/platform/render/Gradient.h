#pragma once
// A colour gradient over [0, 1]: colour keys and alpha keys, each linearly
// interpolated between neighbouring keys and held flat beyond the first and last.
#include <vector>

#include "platform/math/Math.h"

namespace ringfall::platform {

struct GradientColorKey {
  Color color;
  float time = 0;
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
};

class Gradient {
 public:
  // Keys are sorted by time.
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
  // White, opaque when there are no keys.
  Color Evaluate(float time) const;

 private:
  std::vector<GradientColorKey> colorKeys_{{Color::White(), 0.f}, {Color::White(), 1.f}};
  std::vector<GradientAlphaKey> alphaKeys_{{1.f, 0.f}, {1.f, 1.f}};
};

}  // namespace ringfall::platform
