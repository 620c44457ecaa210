#pragma once
// The cross-promotion's content: the embedded catalogue and its clips, the
// video-player resource, the view on the level-complete screen; and the boot
// scene's deep-link component with the activity indicator overlay.
#include <filesystem>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/scene/Transform.h"
#include "services/MiniXPromoView.h"

namespace ringfall::content {

void RegisterXPromoContent(platform::Engine& engine);
// Where the build puts the embedded clips, first found first.
std::vector<std::filesystem::path> XPromoClipFolders();
// The view, placed below the level-complete screen's title; hidden until shown.
Velmar::MiniXPromoView* BuildMiniXPromoView(platform::Transform* screen);
// The notification deep link and the indicator drawn above every screen.
void BuildDeepLink(platform::Transform* bootRoot);

}  // namespace ringfall::content
