#pragma once
// The developer tuning panel of the gameplay screen: a small toggle in the
// bottom-left corner shows or hides a card of option rows (a clipped, scrolling
// list) with Save and Load buttons. The game registers no option.
#include "platform/core/Resources.h"
#include "platform/scene/Transform.h"
#include "services/UITuning.h"

namespace ringfall::content {

inline constexpr const char* kTuningRowTemplate = "UI/TuningRow";
inline constexpr float kTuningRowHeight = 110.f;

void RegisterTuningPanel(platform::Resources& resources);
Velmar::UITuning* BuildTuningPanel(platform::Transform* canvas);

}  // namespace ringfall::content
