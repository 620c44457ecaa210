#pragma once
// The popup that teases the skin a coming level unlocks: its picture, how many
// levels are left to win, and a way to the shop. The game is paused while it is open.
#include <any>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/ShopItemData.h"
#include "shell/SceneBase.h"

namespace ringfall {

class ShowItemPopup : public Popup {
  RF_COMPONENT(ShowItemPopup)
 public:
  platform::Ref<platform::Image> itemImage;
  platform::Ref<platform::Text> text;      // the levels left
  platform::Ref<platform::Text> label;     // the title
  platform::Ref<platform::Text> moreText;  // the shop button's caption
  std::optional<ShopItemData> item;

  // The line under the picture for `levelsLeft` levels still to win.
  static std::string LevelsLeftText(long long levelsLeft);

  // Pauses the game. `data` is the item to show, a ShopItemData held by value:
  //   SceneManager::Instance()->OpenPopup(SceneID::ShowItemPopup, ShopItemData(*nearItem));
  // (a BallSkin is taken as its ShopItemData too). Without an item (no data, or
  // data of another type) the popup keeps what it showed last.
  void Init(const std::any& data) override;
  // Lets the game play on, then closes the popup; the back key does the same.
  void Close();
  void OnBackButtonPressed() override;
  // Opens the shop (under the popup), then closes the popup; the game stays
  // paused until the shop closes.
  void More();
  void RemapReferences(const platform::Remapper& r) override;

 private:
  bool leaving = false;
};

}  // namespace ringfall
