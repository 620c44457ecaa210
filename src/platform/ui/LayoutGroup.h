#pragma once
// Stacks the active children of its object from the top down, one under the
// other: each child keeps its height (its size delta's y), spans the width
// inside the padding and sits `spacing` below the one before. With
// fitHeightToContent the object's own height grows to hold them all (the
// content of a scroll view). The layout is applied every frame before drawing
// (LateUpdate) and on demand.
#include "platform/scene/Component.h"

namespace ringfall::platform {

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class VerticalLayoutGroup : public Behaviour {
  RF_COMPONENT(VerticalLayoutGroup)
 public:
  RectOffset padding;
  float spacing = 0.f;
  bool fitHeightToContent = false;

  // Places the children now.
  void SetLayoutVertical();
  void LateUpdate() override { SetLayoutVertical(); }
};

}  // namespace ringfall::platform
