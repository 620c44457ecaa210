#pragma once
// Asks whether to leave the game: "stay" closes the popup, "exit" quits.
#include "shell/SceneBase.h"

namespace Velmar {

class UIExit : public Popup {
  RF_COMPONENT(UIExit)
 public:
  void Back();
  void Exit();
  void OnBackButtonPressed() override { Back(); }
};

}  // namespace Velmar

namespace ringfall {
using Velmar::UIExit;
}
