#pragma once
// The screen over a freshly built level: the sound and vibration switches, the
// shop and rate buttons, and "tap to play": the first touch outside its buttons
// closes it and goes on into play. The back key asks whether to leave.
#include "platform/ui/RectTransform.h"
#include "shell/SceneBase.h"
#include "shell/screens/CustomToggle.h"

namespace Velmar {

class UIHome : public Scene {
  RF_COMPONENT(UIHome)
 public:
  UIHome() { aliveAfterClose = false; }

  ringfall::platform::Ref<CustomToggle> sfxToggle;
  ringfall::platform::Ref<CustomToggle> vibrateToggle;
  ringfall::platform::Ref<ringfall::platform::RectTransform> rateButton;

  void OnEnable() override;
  void Update() override;
  void ToggleSfx();
  void ToogleVibration();
  void Shop();
  void Rate();
  void OnBackButtonPressed() override;
  void RemapReferences(const ringfall::platform::Remapper& r) override;

  bool Active() const { return active; }

 private:
  bool active = true;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::UIHome;
}
