#pragma once
// The colour themes: a background pair and a tower pair per theme, chosen at
// random once per level.
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace ringfall {

struct PairGradientColor {
  platform::Color color1;
  platform::Color color2;
};

// One per gameplay scene, reachable through Instance while it lives.
class ColorManager : public platform::MonoBehaviour {
  RF_COMPONENT(ColorManager)
 public:
  ColorManager() = default;

  static ColorManager* Instance();

  // Entry i of both lists is theme i.
  std::vector<PairGradientColor> listBackgroundColor;
  std::vector<PairGradientColor> listStackColor;
  int currentIndex = 0;

  // Picks this level's theme among the themes present in both lists.
  void RandomColor();
  // The current theme's pairs; with an empty list, an error and a white pair.
  PairGradientColor GetBgGradient() const;
  PairGradientColor GetStackGradient() const;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace ringfall
