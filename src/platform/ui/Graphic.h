#pragma once
// The base of everything a canvas draws: a colour, and whether it takes touches.
#include "platform/math/Rect.h"
#include "platform/scene/Component.h"
#include "platform/scene/detail/Instances.h"

namespace ringfall::platform {

class RectTransform;
class Canvas;

class Graphic : public Behaviour, public detail::Instances<Graphic> {
 public:
  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  void SetAlpha(float a) { color_.a = a; }
  // When true (the default) the graphic takes touches: EventSystem finds it
  // under a finger and a control above it in the hierarchy gets the click.
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool v) { raycastTarget_ = v; }

  // A multiplier a control sets for its look (pressed, disabled); white by default.
  Color tint() const { return tint_; }
  void SetTint(Color c) { tint_ = c; }
  // The colour drawn: colour x tint.
  Color drawColor() const { return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a}; }

  RectTransform* rectTransform() const;
  Canvas* canvas() const;

 private:
  Color color_ = Color::White();
  Color tint_ = Color::White();
  bool raycastTarget_ = true;
};

}  // namespace ringfall::platform
