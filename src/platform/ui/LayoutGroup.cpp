#include "platform/ui/LayoutGroup.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace ringfall::platform {

void VerticalLayoutGroup::SetLayoutVertical() {
  auto* self = gameObject()->GetComponent<RectTransform>();
  if (!self) return;
  float y = padding.top;
  bool first = true;
  for (Transform* child : transform()->Children()) {
    GameObject* o = child->gameObject();
    auto* rt = o->GetComponent<RectTransform>();
    if (!rt || !o->activeSelf()) continue;
    if (!first) y += spacing;
    first = false;
    float h = rt->sizeDelta().y;
    // Anchored across the top edge: the width follows the parent inside the padding.
    rt->SetAnchors({0.f, 1.f}, {1.f, 1.f});
    rt->SetPivot({0.5f, 1.f});
    rt->SetSizeDelta({-(padding.left + padding.right), h});
    rt->SetAnchoredPosition({(padding.left - padding.right) * 0.5f, -y});
    y += h;
  }
  if (fitHeightToContent) {
    float total = y + padding.bottom;
    // Only the height is the layout's: a stretched height would not grow.
    Vector2 aMin = self->anchorMin(), aMax = self->anchorMax();
    if (aMin.y == aMax.y) self->SetSizeDelta({self->sizeDelta().x, total});
  }
}

}  // namespace ringfall::platform
