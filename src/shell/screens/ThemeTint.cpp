#include "shell/screens/ThemeTint.h"

#include <algorithm>

#include "levelgen/ColorManager.h"
#include "platform/scene/GameObject.h"

namespace Velmar {

using namespace ringfall;
using namespace ringfall::platform;

Color ThemeTint::Pick(Source source, float shade, float alpha, Color fallback) {
  ColorManager* colors = ColorManager::Instance();
  if (!colors || colors->listStackColor.empty() || colors->listBackgroundColor.empty()) return fallback;
  PairGradientColor tower = colors->GetStackGradient(), back = colors->GetBgGradient();
  Color c = source == Source::Tower         ? tower.color1
            : source == Source::TowerSecond ? tower.color2
            : source == Source::Backdrop    ? back.color1
                                            : back.color2;
  // White labels must stay legible on the fill: keep it from getting too light.
  float lum = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  float k = shade * (lum > 0.62f ? 0.62f / lum : 1.f);
  return {std::min(1.f, c.r * k), std::min(1.f, c.g * k), std::min(1.f, c.b * k), alpha};
}

void ThemeTint::Apply() {
  auto* g = gameObject()->GetComponent<Graphic>();
  if (!g) return;
  Color c = Pick(source, shade, alpha, g->color());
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
