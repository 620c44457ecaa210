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
  // The themed colour, or `fallback` when no theme is loaded. A theme colour too
  // light for the white labels and icons drawn on it is darkened, keeping its
  // hue, until white reads on it at kTextContrast.
  static ringfall::platform::Color Pick(Source source, float shade, float alpha, ringfall::platform::Color fallback);

  // Contrast white labels keep against what lies behind them (display text of
  // 96 and up: kDisplayContrast).
  static constexpr float kTextContrast = 4.5f, kDisplayContrast = 3.f;
  // Relative luminance of a colour (sRGB, alpha ignored), 0 for black, 1 for white.
  static float Luminance(ringfall::platform::Color c);
  // Contrast ratio of two opaque colours, from 1 (the same) to 21 (black on white).
  static float Contrast(ringfall::platform::Color a, ringfall::platform::Color b);
  // `c`, darkened as little as needed for white to reach `ratio` on it.
  static ringfall::platform::Color ReadableUnderWhite(ringfall::platform::Color c, float ratio = kTextContrast);

 private:
  // The theme colour `source` shaded, before the contrast rule; false without a theme.
  static bool Shaded(Source source, float shade, float alpha, ringfall::platform::Color& out);
  void Apply();
  // The colour last picked: the graphic is coloured again only when the pick
  // changes, so a control's own look (pressed, disabled) is left alone.
  ringfall::platform::Color picked;
  bool hasPicked = false;
  ringfall::platform::Color lastShaded, lastReadable;
  bool hasShaded = false;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::ThemeTint;
}
