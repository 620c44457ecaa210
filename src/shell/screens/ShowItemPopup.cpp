#include "shell/screens/ShowItemPopup.h"

#include <cstdlib>

#include "core/Gameplay.h"
#include "player/BallSkin.h"
#include "player/Profile.h"
#include "shell/SceneManager.h"
#include "shell/screens/ShopItemView.h"

namespace ringfall {

using namespace platform;

// "Level", the word the rest of the game says (LEVEL 12, COMPLETE LEVEL 2 TO UNLOCK).
std::string ShowItemPopup::LevelsLeftText(long long levelsLeft) {
  if (levelsLeft < 2) return "Only 1 more level to unlock";
  return "Only " + std::to_string(levelsLeft) + " more levels to unlock";
}

void ShowItemPopup::Init(const std::any& data) {
  leaving = false;
  if (Gameplay* g = Gameplay::Instance()) g->Pause();
  if (const auto* d = std::any_cast<ShopItemData>(&data))
    item = *d;
  else if (const auto* skin = std::any_cast<BallSkin>(&data))
    item = static_cast<const ShopItemData&>(*skin);
  else
    return;
  if (Image* picture = itemImage.Get()) picture->SetSprite(ShopItemView::Picture(*item));
  Profile* profile = Profile::Instance();
  const long long level = profile ? profile->Level() : 1;
  if (Text* t = text.Get()) t->SetText(LevelsLeftText(std::llabs(item->levelToUnlock - level)));
  if (Text* t = label.Get()) t->SetText("UNLOCK NEW CHARACTER");
  if (Text* t = moreText.Get()) t->SetText("MORE CHARACTERS");
}

void ShowItemPopup::Close() {
  // One way out per showing: a second tap while it flies away changes nothing.
  if (leaving) return;
  leaving = true;
  if (Gameplay* g = Gameplay::Instance()) g->Resume();
  if (SceneManager* screens = SceneManager::Instance()) screens->ClosePopup();
}

void ShowItemPopup::OnBackButtonPressed() { Close(); }

void ShowItemPopup::More() {
  if (leaving) return;
  leaving = true;
  SceneManager* screens = SceneManager::Instance();
  if (!screens) return;
  // The shop first, under the popup, then the popup goes: the game, paused, is
  // never left on top between the two.
  screens->OpenScene(SceneID::Shop, item ? std::any(*item) : std::any(), SceneOpenType::Additive);
  screens->ClosePopup();
}

void ShowItemPopup::RemapReferences(const Remapper& r) {
  Popup::RemapReferences(r);
  r(itemImage);
  r(text);
  r(label);
  r(moreText);
}

}  // namespace ringfall
