/*
 * Gives a graphic access to its layout rectangle and canvas through the RectTransform on its
 * object, looked up anew on each call, and sizes an image to its sprite.
 */
#include "platform/ui/Graphic.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace ringfall::platform {

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const {
  RectTransform* rt = rectTransform();
  return rt ? rt->canvas() : nullptr;
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !sprite_) return;
  Rect r = sprite_->rect();
  Rect parent;
  Matrix4x4 m;
  // The size delta is what goes beyond the anchors' span.
  Vector2 span{};
  if (ResolveUILayout(transform()->parent(), parent, m))
    span = {parent.width * (rt->anchorMax().x - rt->anchorMin().x),
            parent.height * (rt->anchorMax().y - rt->anchorMin().y)};
  // With both anchors at one point the span is zero and the delta is the sprite's own size; a span
  // of 300 and a sprite 200 wide give -100.
  rt->SetSizeDelta({r.width - span.x, r.height - span.y});
}

}  // namespace ringfall::platform
