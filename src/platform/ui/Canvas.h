#pragma once
// The root of a screen-space UI tree. Its size in canvas units follows the
// reference resolution (1080 x 1920, portrait): one canvas unit is one pixel of
// the reference screen, and the canvas scales with the real screen so the
// layout looks the same on every size.
//
// Its rectangle, the one its children anchor to, is the screen's safe area
// (clear of notches and rounded corners), narrowed to a portrait column on a
// wide screen: buttons anchored to its edges stay where a thumb reaches them
// and clear of the hardware. A child that must cover the whole screen (a dim, a
// backdrop) anchors to the screen instead (RectTransform::SetAnchorsToScreen).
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
  // How the canvas follows the screen. Expand (the default): by the side that is
  // shorter against the reference, so the whole reference layout fits in the
  // safe area and a longer side only spreads it apart. MatchWidthOrHeight: by a
  // blend of the width and height ratios (matchWidthOrHeight).
  enum class ScaleMode { Expand, MatchWidthOrHeight };
  ScaleMode scaleMode() const { return scaleMode_; }
  void SetScaleMode(ScaleMode m) { scaleMode_ = m; }
  // 0: scale with the screen's width, 1: with its height, in between: a blend.
  // Setting it chooses the MatchWidthOrHeight mode.
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m) {
    match_ = Mathf::Clamp01(m);
    scaleMode_ = ScaleMode::MatchWidthOrHeight;
  }
  // The widest the layout rectangle gets, as width over height (0: no limit).
  // 3:4 by default: from a 4:3 tablet on, the rest of a wider screen lies beside it.
  float maxAspect() const { return maxAspect_; }
  void SetMaxAspect(float a) { maxAspect_ = a < 0.f ? 0.f : a; }
  // Canvases with a higher order draw later, on top, and take touches first.
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int o) { sortingOrder_ = o; }

  // Screen pixels per canvas unit on the current screen.
  float scaleFactor() const;
  // The layout rectangle's size in canvas units on the current screen.
  Vector2 size() const;
  // The layout rectangle on the current screen, in screen pixels (origin bottom-left).
  Rect layoutArea() const;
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
  // Scale of a screen against a reference resolution by its shorter side: the
  // smaller of the width and height ratios.
  static float ExpandScaleFor(Vector2 screen, Vector2 reference);
  // The layout rectangle within `safe` (pixels): as tall, at most `maxAspect`
  // wide (0: no limit), centred.
  static Rect LayoutAreaFor(const Rect& safe, float maxAspect);

 private:
  Vector2 referenceResolution_{1080.f, 1920.f};
  float match_ = 0.5f;
  ScaleMode scaleMode_ = ScaleMode::Expand;
  float maxAspect_ = 0.75f;
  int sortingOrder_ = 0;
  uint64_t creation_ = 0;
};

}  // namespace ringfall::platform
