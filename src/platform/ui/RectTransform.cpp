/*
 * Turns anchors, pivot, offset and size delta into rectangles and screen matrices. ResolveUILayout
 * climbs from an object to its root canvas, which supplies the first rectangle and matrix, then
 * applies one layout step per level on the way back down. No result is stored: the rectangle, the
 * corners and the hit test each repeat the climb, so a changed anchor or size shows in the next
 * query.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace ringfall::platform {

Vector3 RectTransform::localScale() const { return transform()->localScale(); }
void RectTransform::SetLocalScale(Vector3 s) { transform()->SetLocalScale(s); }

void RectTransform::Place(Vector2 anchor, Vector2 pivot, Vector2 position, Vector2 size) {
  anchorMin_ = anchorMax_ = anchor;
  pivot_ = pivot;
  anchoredPosition_ = position;
  sizeDelta_ = size;
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  // With the anchors at the parent's corners the size delta is what is added to
  // the parent's size, and the pivot offset moves the centre.
  sizeDelta_ = {-(left + right), -(bottom + top)};
  // Uses the pivot as it is now, so set the pivot before stretching. With left 10, right 30 and
  // pivot x 0.5 the offset is -10 and the width is the parent's less 40.
  anchoredPosition_ = {left * (1.f - pivot_.x) - right * pivot_.x, bottom * (1.f - pivot_.y) - top * pivot_.y};
}

void RectTransform::ComputeLocal(const Rect& parentRect, Rect& rect, Matrix4x4& local) const {
  Vector2 a0{parentRect.x + parentRect.width * anchorMin_.x, parentRect.y + parentRect.height * anchorMin_.y};
  Vector2 a1{parentRect.x + parentRect.width * anchorMax_.x, parentRect.y + parentRect.height * anchorMax_.y};
  Vector2 span = a1 - a0;
  Vector2 size = span + sizeDelta_;
  Vector2 pivotPos{a0.x + span.x * pivot_.x + anchoredPosition_.x, a0.y + span.y * pivot_.y + anchoredPosition_.y};
  // The origin is the pivot, so the object's rotation and scale act around that point.
  rect = Rect{-size.x * pivot_.x, -size.y * pivot_.y, size.x, size.y};
  const Transform* t = transform();
  local = Matrix4x4::TRS({pivotPos.x, pivotPos.y, 0.f}, t->localRotation(), t->localScale());
}

void RectTransform::ComputeLocal(const Rect& parentRect, const Matrix4x4& parentToScreen, Rect& rect,
                                 Matrix4x4& local) const {
  if (!anchorsToScreen_) {
    ComputeLocal(parentRect, rect, local);
    return;
  }
  // The screen's corners in the parent's space (UI matrices only scale, turn and move).
  Vector2 screen{1080.f, 1920.f};
  if (Engine::HasCurrent())
    screen = {static_cast<float>(std::max(1, Engine::Current().input().screenWidth())),
              static_cast<float>(std::max(1, Engine::Current().input().screenHeight()))};
  // The box is rebuilt with min and max per axis because a turned parent can swap the corners: at
  // 180 degrees the screen's origin becomes the larger one.
  Matrix4x4 inv = parentToScreen.Inverse();
  Vector3 a = inv.MultiplyPoint({0.f, 0.f, 0.f}), b = inv.MultiplyPoint({screen.x, screen.y, 0.f});
  ComputeLocal(Rect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)), rect,
               local);
}

namespace {
// The canvas that lays out `t` when `t` itself is a root canvas.
const Canvas* RootCanvasOn(const Transform* t) {
  const Canvas* c = t->gameObject()->GetComponent<Canvas>();
  return c && c->isRootCanvas() ? c : nullptr;
}
}  // namespace

bool ResolveUILayout(const Transform* t, Rect& rect, Matrix4x4& toScreen) {
  if (!t) return false;
  // Tested before the parent so that the climb ends here; a RectTransform on the root canvas
  // itself has no part in the layout.
  if (const Canvas* c = RootCanvasOn(t)) {
    Vector2 s = c->size();
    float k = c->scaleFactor();
    Vector2 centre = c->layoutArea().center();
    // Centred on the origin in canvas units; the matrix then scales by k and moves the centre to
    // that of the layout area.
    rect = Rect{-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
    toScreen = Matrix4x4::TRS({centre.x, centre.y, 0.f}, Quaternion::Identity(), {k, k, 1.f});
    return true;
  }
  Rect parentRect;
  Matrix4x4 parentMatrix;
  // On failure the outputs stay as the caller left them, so they may be read only after a true
  // result.
  if (!ResolveUILayout(t->parent(), parentRect, parentMatrix)) return false;
  Matrix4x4 local;
  if (const auto* rt = t->gameObject()->GetComponent<RectTransform>()) {
    rt->ComputeLocal(parentRect, parentMatrix, rect, local);
  } else {
    // A plain object in a UI tree passes its parent's rectangle on.
    rect = parentRect;
    local = Matrix4x4::TRS({t->localPosition().x, t->localPosition().y, 0.f}, t->localRotation(), t->localScale());
  }
  toScreen = parentMatrix * local;
  return true;
}

Rect RectTransform::rect() const {
  Rect r;
  Matrix4x4 m;
  if (ResolveUILayout(transform(), r, m)) return r;
  return Rect{-sizeDelta_.x * pivot_.x, -sizeDelta_.y * pivot_.y, sizeDelta_.x, sizeDelta_.y};
}

Canvas* RectTransform::canvas() const {
  // The walk goes on past the first canvas, so with nested canvases the outermost one wins.
  Canvas* found = nullptr;
  for (const Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
  return found;
}

void RectTransform::GetScreenCorners(Vector3 corners[4]) const {
  Rect r;
  Matrix4x4 m;
  if (!ResolveUILayout(transform(), r, m)) {
    for (int i = 0; i < 4; ++i) corners[i] = {};
    return;
  }
  corners[0] = m.MultiplyPoint({r.xMin(), r.yMin(), 0});
  corners[1] = m.MultiplyPoint({r.xMin(), r.yMax(), 0});
  corners[2] = m.MultiplyPoint({r.xMax(), r.yMax(), 0});
  corners[3] = m.MultiplyPoint({r.xMax(), r.yMin(), 0});
}

bool RectTransform::ContainsScreenPoint(Vector2 p) const {
  Rect r;
  Matrix4x4 m;
  if (!ResolveUILayout(transform(), r, m)) return false;
  // Taking the point into the object's own space lets a plain rectangle test serve turned and
  // scaled objects too.
  Vector3 local = m.Inverse().MultiplyPoint({p.x, p.y, 0});
  return r.Contains({local.x, local.y});
}

}  // namespace ringfall::platform
