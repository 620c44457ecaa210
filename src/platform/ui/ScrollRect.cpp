/*
 * Scrolls by changing only the content's anchored y, which runs from 0 at the top to ScrollRange
 * at the bottom. A press records where the finger and the content stood, and each drag computes
 * the position from that pair. LateUpdate clamps again, so a content or viewport that changes size
 * cannot leave the position out of range.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace ringfall::platform {

float ScrollRect::ScrollRange() const {
  RectTransform* c = content.Get();
  RectTransform* v = viewport.Get();
  if (!c || !v) return 0.f;
  return std::max(0.f, c->rect().height - v->rect().height);
}

float ScrollRect::verticalNormalizedPosition() const {
  float range = ScrollRange();
  RectTransform* c = content.Get();
  if (range <= 0.f || !c) return 1.f;
  // With a range of 400, a y of 100 gives 0.75.
  return 1.f - Mathf::Clamp01(c->anchoredPosition().y / range);
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
  RectTransform* c = content.Get();
  if (!c) return;
  float range = ScrollRange();
  c->SetAnchoredPosition({c->anchoredPosition().x, (1.f - Mathf::Clamp01(v)) * range});
}

void ScrollRect::Clamp() {
  RectTransform* c = content.Get();
  if (!c) return;
  float y = std::clamp(c->anchoredPosition().y, 0.f, ScrollRange());
  if (y != c->anchoredPosition().y) c->SetAnchoredPosition({c->anchoredPosition().x, y});
}

float ScrollRect::ScreenToCanvas() const {
  Canvas* canvas = viewport.Get() ? viewport->canvas() : nullptr;
  float k = canvas ? canvas->scaleFactor() : 1.f;
  // Converts screen pixels to canvas units: at a scale factor of 2, a drag of 100 pixels moves the
  // content by 50.
  return k > 0.f ? 1.f / k : 1.f;
}

void ScrollRect::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  dragStartY_ = e.position.y;
  contentStartY_ = content.Get() ? content->anchoredPosition().y : 0.f;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  RectTransform* c = content.Get();
  if (!c) return;
  // Content anchored at the top: moving it up (a larger y) shows what lies below.
  float y = contentStartY_ + (e.position.y - dragStartY_) * ScreenToCanvas();
  c->SetAnchoredPosition({c->anchoredPosition().x, std::clamp(y, 0.f, ScrollRange())});
}

}  // namespace ringfall::platform
