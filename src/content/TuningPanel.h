#pragma once
// The developer tuning panel of a studio build's gameplay screen (RINGFALL_TUNING):
// a small toggle in the bottom-left corner, above every screen, shows or hides a
// card of option rows (a clipped, scrolling list) with Save and Load buttons; the
// back key closes the card too, and while the card shows, only the card hears it.
// The rows are bound live to the ball's, the tower's and the level's tuning values.
#include "platform/core/Resources.h"
#include "platform/scene/Transform.h"
#include "services/UITuning.h"

namespace ringfall::content {

inline constexpr const char* kTuningRowTemplate = "UI/TuningRow";
inline constexpr float kTuningRowHeight = 110.f;

void RegisterTuningPanel(platform::Resources& resources);
// The panel as a canvas of its own under `parent`, drawn above the screens.
Velmar::UITuning* BuildTuningPanel(platform::Transform* parent);
// One row per tuning value, each bound to Config as its slider moves, then the
// values saved earlier loaded into them (and so into Config).
void RegisterTuningOptions(Velmar::UITuning& panel);

// Above the screens and their shields, below the toast and the ads.
inline constexpr int kTuningSortingOrder = 30000;

}  // namespace ringfall::content
