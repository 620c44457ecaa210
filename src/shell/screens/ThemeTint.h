#pragma once
// Colours a screen's graphic with the running level's theme, so every screen
// matches the tower behind it. Applied each time the graphic is shown; without
// a level (no colour themes loaded) the authored colour stays.
#include "platform/ui/Graphic.h"

namespace Velmar {

class ThemeTint : public ringfall::platform::MonoBehaviour {
  RF_COMPONENT(ThemeTint)
 public:
  enum class Source { Tower, TowerSecond, Backdrop, BackdropSecond };
  Source source = Source::Tower;
  float shade = 1.f;  // multiplies red, green and blue
  float alpha = 1.f;

  void OnEnable() override;
  // The themed colour, or `fallback` when no theme is loaded.
  static ringfall::platform::Color Pick(Source source, float shade, float alpha, ringfall::platform::Color fallback);
};

}  // namespace Velmar

namespace ringfall {
using Velmar::ThemeTint;
}
