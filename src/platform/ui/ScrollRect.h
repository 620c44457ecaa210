#pragma once
// A vertical scroll view: `content` (a child of `viewport`, anchored to its top)
// moves up and down under the finger, kept between its top edge at the
// viewport's top and its bottom edge at the viewport's bottom. Put a
// RectMask2D on the viewport to clip the content; give the viewport a graphic
// that takes touches so a drag anywhere on it scrolls.
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace ringfall::platform {

class ScrollRect : public Selectable {
  RF_COMPONENT(ScrollRect)
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;

  // 1 at the top, 0 at the bottom (1 when everything fits).
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float v);
  // How far the content can move, in canvas units (0 when it fits).
  float ScrollRange() const;

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void LateUpdate() override { Clamp(); }
  void RemapReferences(const Remapper& r) override {
    Selectable::RemapReferences(r);
    r(content);
    r(viewport);
  }

 private:
  void Clamp();
  float ScreenToCanvas() const;
  float dragStartY_ = 0, contentStartY_ = 0;
};

}  // namespace ringfall::platform
