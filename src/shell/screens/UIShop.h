#pragma once
// The shop screen: the catalogue's skins in 21 slots, the coins to spend, and
// the way back. The game is paused while it is open; choosing a skin restarts
// the level with the new ball. Kept after closing; every showing refills the
// slots from the catalogue and the profile.
#include <any>
#include <vector>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "shell/SceneBase.h"
#include "shell/screens/ShopItemView.h"

namespace ringfall {

class UIShop : public Scene {
  RF_COMPONENT(UIShop)
 public:
  static constexpr size_t kSlots = 21;
  // Seconds of the fade in and out.
  static constexpr float kFade = 0.25f;

  UIShop() { aliveAfterClose = true; }

  // Authored: at least kSlots slots, in display order.
  std::vector<platform::Ref<ShopItemView>> targetItems;
  platform::Ref<platform::Text> coinText;            // the coins to spend (optional)
  platform::Ref<platform::CanvasGroup> canvasGroup;  // fades the screen (optional)

  // Pauses the game; the data is not used.
  void Init(const std::any& data) override;
  // Fills slot i with catalogue skin i; slots past the catalogue stay empty.
  void OnEnable() override;
  void OnDisable() override;
  // Closes the screen and lets the game play on.
  void Close();
  // Closes the screen and leaves the game paused: its level is being reloaded.
  void CloseForReload();
  // The slots take no more touches once the screen is on its way out.
  bool Closing() const { return closing; }
  void OnBackButtonPressed() override;
  void AnimateIn() override;
  void AnimateOut() override;
  void RemapReferences(const platform::Remapper& r) override;

 private:
  void Fill();
  bool BeginClosing();
  void OnProfileChanged(const std::any&);
  void RefreshCoins();
  bool closing = false;
};

}  // namespace ringfall
