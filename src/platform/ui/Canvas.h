#pragma once
// The root of a screen-space UI tree. Its rectangle covers the screen; its
// size in canvas units follows the reference resolution (1080 x 1920,
// portrait): one canvas unit is one pixel of the reference screen, and the
// canvas scales with the real screen so the layout looks the same on every size.
#include <functional>
#include <vector>

#include "platform/math/Rect.h"
#include "platform/scene/Component.h"
#include "platform/scene/detail/Instances.h"

namespace ringfall::platform {

class GameObject;

// One visited object of a canvas tree: its rectangle in its own space (origin at
// its pivot), the matrix from that space to screen pixels (origin bottom-left),
// and what its canvas groups say.
struct UINode {
  GameObject* object = nullptr;
  Rect rect;
  Matrix4x4 toScreen;
  float alpha = 1.f;
  bool blocksRaycasts = true;
  bool interactable = true;
  // Under a RectMask2D: only what lies inside `clip` (screen pixels, origin
  // bottom-left) is drawn and touched.
  bool clipped = false;
  Rect clip;
};

class Canvas : public Behaviour, public detail::Instances<Canvas> {
  RF_COMPONENT(Canvas)
 public:
  Canvas();
  Canvas(const Canvas& o);

  Vector2 referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vector2 r) { referenceResolution_ = r; }
  // 0: scale with the screen's width, 1: with its height, in between: a blend.
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m) { match_ = Mathf::Clamp01(m); }
  // Canvases with a higher order draw later, on top, and take touches first.
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int o) { sortingOrder_ = o; }

  // Screen pixels per canvas unit on the current screen.
  float scaleFactor() const;
  // The canvas size in canvas units on the current screen.
  Vector2 size() const;
  // True for a canvas with no canvas above it.
  bool isRootCanvas() const;

  // Visits this canvas and its active descendants in drawing order (parents
  // before children, siblings in order). Objects below an inactive one are skipped.
  void Walk(const std::function<void(const UINode&)>& fn) const;

  // Active root canvases of the running engine, in drawing order.
  static std::vector<Canvas*> RootCanvases();
  // Scale of a screen against a reference resolution: the logarithmic blend of
  // the width and height ratios.
  static float ScaleFor(Vector2 screen, Vector2 reference, float match);

 private:
  Vector2 referenceResolution_{1080.f, 1920.f};
  float match_ = 0.5f;
  int sortingOrder_ = 0;
  uint64_t creation_ = 0;
};

}  // namespace ringfall::platform
