#pragma once
// The layout rectangle of a UI object, placed within its parent's rectangle.
// Anchors (normalised corners in the parent rectangle) say which part of the
// parent it follows; the anchored position is the pivot's offset from the
// anchors' reference point; the size delta is the size beyond the anchors'
// span. Scale and rotation are the object's Transform local scale and local
// rotation (so Tween::Scale and Tween::RotateBy work on UI too); the
// Transform's local position is not used by the layout.
#include "platform/math/Rect.h"
#include "platform/scene/Component.h"

namespace ringfall::platform {

class Canvas;

class RectTransform : public Component {
  RF_COMPONENT(RectTransform)
 public:
  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(Vector2 v) { anchorMin_ = v; }
  void SetAnchorMax(Vector2 v) { anchorMax_ = v; }
  void SetAnchors(Vector2 min, Vector2 max) { anchorMin_ = min, anchorMax_ = max; }
  void SetPivot(Vector2 v) { pivot_ = v; }
  void SetAnchoredPosition(Vector2 v) { anchoredPosition_ = v; }
  void SetSizeDelta(Vector2 v) { sizeDelta_ = v; }
  // When set, the anchors refer to the whole screen instead of the parent's
  // rectangle: a dim or a backdrop stretched this way covers the screen edge to
  // edge, behind the notch and beside the layout column too.
  bool anchorsToScreen() const { return anchorsToScreen_; }
  void SetAnchorsToScreen(bool on) { anchorsToScreen_ = on; }
  Vector3 localScale() const;
  void SetLocalScale(Vector3 s);

  // Anchors, pivot and position at once: a rectangle of `size` whose pivot sits at
  // `position` from the anchor point `anchor` of the parent.
  void Place(Vector2 anchor, Vector2 pivot, Vector2 position, Vector2 size);
  // Stretched over the whole parent, inset by `left, bottom, right, top`.
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

  // Rectangle in the object's own space (origin at the pivot), in canvas units.
  // Computed from the parents; an object outside any canvas gets its size delta.
  Rect rect() const;
  // The root canvas this object is drawn on, or null.
  Canvas* canvas() const;
  // Corners in screen pixels (origin bottom-left): bottom-left, top-left,
  // top-right, bottom-right. All zero outside a canvas.
  void GetScreenCorners(Vector3 corners[4]) const;
  // True when the screen point (pixels, origin bottom-left) lies in the rectangle.
  bool ContainsScreenPoint(Vector2 screenPoint) const;

  // Layout step: from the parent's rectangle, this object's rectangle and its
  // matrix within the parent's space (the parent's pivot is the origin).
  void ComputeLocal(const Rect& parentRect, Rect& rect, Matrix4x4& local) const;
  // The same, given also the parent's matrix to the screen (for anchors to the screen).
  void ComputeLocal(const Rect& parentRect, const Matrix4x4& parentToScreen, Rect& rect, Matrix4x4& local) const;

 private:
  Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_{}, sizeDelta_{100.f, 100.f};
  bool anchorsToScreen_ = false;
};

// The screen-space rectangle and matrix of any object under a canvas; false
// when it is not under one.
bool ResolveUILayout(const Transform* t, Rect& rect, Matrix4x4& toScreen);

}  // namespace ringfall::platform
