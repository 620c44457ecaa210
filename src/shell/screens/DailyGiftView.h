#pragma once
// The daily gift on the home screen: a small gift under the vibration switch,
// clear of the middle of the screen (a touch anywhere else still goes on into
// play), shown while today's gift is due (DailyGift) with its day and coins. One
// tap takes it: the coins go into the wallet, "+N" rises from it and fades, and
// the gift is gone until the next day.
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Velmar {

class DailyGiftView : public ringfall::platform::MonoBehaviour {
  RF_COMPONENT(DailyGiftView)
 public:
  // The gift's button (its captions inside it), and what it says.
  ringfall::platform::Ref<ringfall::platform::RectTransform> gift;
  ringfall::platform::Ref<ringfall::platform::Text> dayText;
  ringfall::platform::Ref<ringfall::platform::Text> coinsText;
  // The "+N" that rises once the gift is taken.
  ringfall::platform::Ref<ringfall::platform::CanvasGroup> taken;
  ringfall::platform::Ref<ringfall::platform::Text> takenText;

  static constexpr float kRise = 90.f, kRiseTime = 1.1f, kCloseTime = 0.25f;

  void OnEnable() override;
  // The gift's button.
  void Take();
  void RemapReferences(const ringfall::platform::Remapper& r) override;

  // Whether the gift is offered now.
  bool Shown() const;

 private:
  void Refresh();
  ringfall::platform::Tween pulse;
  ringfall::platform::Tween rise;
  ringfall::platform::Tween fade;
  ringfall::platform::Tween close;
  bool offered = false;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::DailyGiftView;
}
