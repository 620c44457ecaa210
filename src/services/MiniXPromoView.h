#pragma once
// The cross-promotion's popup on the level-complete screen: the prepared video
// of the chosen app with its title and incentive text; a tap opens the app's
// store page.
#include "foundation/Singleton.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Velmar {

class MiniXPromoView : public ringfall::platform::MonoBehaviour {
  RF_COMPONENT(MiniXPromoView)
 public:
  ringfall::platform::Ref<ringfall::platform::RectTransform> popup;
  ringfall::platform::Ref<ringfall::platform::RawImage> rawImage;
  ringfall::platform::Ref<ringfall::platform::Text> title;
  ringfall::platform::Ref<ringfall::platform::Text> incentiveText;

  // Shown, with an item, and its video playing.
  bool Playing() const;
  // Shows the prepared video and answers true; without one hides the view and
  // answers false.
  bool Play();
  void Stop();
  // Opens the shown item's store page (http, https and market addresses only).
  void Click();

  void Awake() override;
  void RemapReferences(const ringfall::platform::Remapper& r) override;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::MiniXPromoView;
}
