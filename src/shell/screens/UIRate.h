#pragma once
// Asks for a one-to-five-star rating. Four or five stars also open the game's
// page in the app store; after rating, a thank-you shows for a second.
#include <array>

#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "shell/SceneBase.h"

namespace Velmar {

class UIRate : public Popup {
  RF_COMPONENT(UIRate)
 public:
  UIRate() { aliveAfterClose = true; }

  std::array<ringfall::platform::Ref<ringfall::platform::Image>, 5> stars;
  ringfall::platform::Ref<ringfall::platform::Button> closeButton;
  ringfall::platform::Ref<ringfall::platform::Button> rateButton;
  ringfall::platform::Ref<ringfall::platform::Button> thankButton;
  ringfall::platform::Color gray{0.9f, 0.9f, 0.9f, 1.f};
  ringfall::platform::Color yellow{1.f, 0.7804f, 0.f, 1.f};

  void OnEnable() override;
  void OnDisable() override;
  void ClickStar(int index);
  void Rate();
  void Close();
  void OnBackButtonPressed() override { Close(); }
  void RemapReferences(const ringfall::platform::Remapper& r) override;

  int Count() const { return count; }
  // The store page of this game.
  static std::string StoreAddress();

 private:
  int count = 0;
  bool closing = false;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::UIRate;
}
