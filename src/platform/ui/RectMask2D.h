#pragma once
// Clips everything below its object to the object's rectangle: what lies
// outside is neither drawn (the renderer's scissor) nor touched. Masks nest: a
// child inside two masks is clipped by both. The clip is the screen-aligned
// box around the rectangle (UI under a mask is not rotated).
#include "platform/scene/Component.h"

namespace ringfall::platform {

class RectMask2D : public Behaviour {
  RF_COMPONENT(RectMask2D)
};

}  // namespace ringfall::platform
