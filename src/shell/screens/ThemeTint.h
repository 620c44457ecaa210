#pragma once
// Colours a screen's graphic with the running level's theme, so every screen
// matches the tower behind it. Applied each time the graphic is shown, and again
// whenever the level under a shown screen changes its theme (a new level loads
// under the home screen); without a level (no colour themes loaded) the
// authored colour stays.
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
  void LateUpdate() override;
  // The themed colour, or `fallback` when no theme is loaded.
  static ringfall::platform::Color Pick(Source source, float shade, float alpha, ringfall::platform::Color fallback);

 private:
  void Apply();
  // The colour last picked: the graphic is coloured again only when the pick
  // changes, so a control's own look (pressed, disabled) is left alone.
  ringfall::platform::Color picked;
  bool hasPicked = false;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::ThemeTint;
}
