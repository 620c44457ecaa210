#pragma once
// The screen the level, the ball and the in-game controls hang under.
// Reloading it is how every new game starts, so it never survives closing.
// Of its own it adds the restart button and the badge of a ball skin that
// unlocks within the next few levels, slid in once a run has gone far enough.
// The back key does nothing during play.
#include <any>
#include <optional>

#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/ShopItemData.h"
#include "shell/SceneBase.h"

namespace Velmar {

class GameplayScene : public Scene {
  RF_COMPONENT(GameplayScene)
 public:
  GameplayScene() { aliveAfterClose = false; }

  ringfall::platform::Ref<ringfall::platform::Text> avaibleItemText;
  ringfall::platform::Ref<ringfall::platform::Image> avaibleItemImage;
  ringfall::platform::Ref<ringfall::platform::RectTransform> avaibleItemRT;
  ringfall::platform::Ref<ringfall::platform::GameObject> restartButton;
  std::optional<ringfall::ShopItemData> avaibleItem;
  bool showingItem = false;
  int levelsLeftShown = 0;

  static constexpr ringfall::platform::Vector2 kBadgeHidden{120.f, -300.f};
  static constexpr float kBadgeShownX = -120.f;

  void Init(const std::any& data) override;
  void OnDisable() override;
  void Update() override;
  void ShowItem(const std::any& data);
  void OnAvaibleItemClicked();
  void Restart();
  void OnBackButtonPressed() override {}
  // The restart button and the badge take touches: in play, with this screen on
  // top and no request of the screens queued or under way.
  bool ButtonsAct() const;
  void RemapReferences(const ringfall::platform::Remapper& r) override;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::GameplayScene;
}
