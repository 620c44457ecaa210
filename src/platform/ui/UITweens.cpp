// The tweens of UI values, declared with the others in platform/tween/Tween.h.
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace ringfall::platform {

// Each tween holds its target through a weak reference: when the target goes,
// the tween ends quietly and the accessors below are never called.
Tween Tween::Fade(Graphic* g, float endAlpha, float duration) {
  // Both accessors capture the weak reference by value, so they outlive this call; the raw pointer
  // is passed on only as the tween's target.
  Ref<Graphic> r(g);
  return Float(
      g, [r] { return r->color().a; }, [r](float a) { r->SetAlpha(a); }, endAlpha, duration);
}

Tween Tween::Fade(CanvasGroup* g, float endAlpha, float duration) {
  Ref<CanvasGroup> r(g);
  return Float(
      g, [r] { return r->alpha(); }, [r](float a) { r->SetAlpha(a); }, endAlpha, duration);
}

// Hands over to the ColorTo overload that takes accessors. The whole colour is written at each
// step, alpha included, so a Fade on the same graphic would compete with it.
Tween Tween::ColorTo(Graphic* g, Color end, float duration) {
  Ref<Graphic> r(g);
  return ColorTo(
      g, [r] { return r->color(); }, [r](Color c) { r->SetColor(c); }, end, duration);
}

Tween Tween::FillAmount(Image* image, float end, float duration) {
  Ref<Image> r(image);
  return Float(
      image, [r] { return r->fillAmount(); }, [r](float f) { r->SetFillAmount(f); }, end, duration);
}

// Runs as a Vector3 tween with z held at 0 and dropped again on writing. Both axes are set at each
// step; use AnchorPosX or AnchorPosY to leave the other one free.
Tween Tween::AnchorPos(RectTransform* rt, Vector2 end, float duration) {
  Ref<RectTransform> r(rt);
  return Vector(
      rt,
      [r] {
        return Vector3{r->anchoredPosition().x, r->anchoredPosition().y, 0.f};
      },
      [r](Vector3 v) {
        r->SetAnchoredPosition({v.x, v.y});
      },
      {end.x, end.y, 0.f}, duration);
}

Tween Tween::AnchorPosX(RectTransform* rt, float endX, float duration) {
  Ref<RectTransform> r(rt);
  return Float(
      rt, [r] { return r->anchoredPosition().x; },
      [r](float x) {
        // Takes y afresh at each step instead of remembering it from the start, so an AnchorPosY
        // tween can move the same transform meanwhile.
        r->SetAnchoredPosition({x, r->anchoredPosition().y});
      },
      endX, duration);
}

Tween Tween::AnchorPosY(RectTransform* rt, float endY, float duration) {
  Ref<RectTransform> r(rt);
  return Float(
      rt, [r] { return r->anchoredPosition().y; },
      [r](float y) {
        // The mirror case: x is read at each step and written back unchanged.
        r->SetAnchoredPosition({r->anchoredPosition().x, y});
      },
      endY, duration);
}

}  // namespace ringfall::platform
