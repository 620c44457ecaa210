#pragma once
// The local ad network's full-screen ad: its own root canvas above every other
// layer, a dark backdrop that takes every touch, the "AD" tag, the animated card,
// a progress bar with a countdown and a close button that shows once the ad may
// be closed. Content authors its layout as the template at TEMPLATE; the network
// instantiates it, fills in what is shown and drives it frame by frame. While
// it is up it takes the back key, so nothing below sees it.
#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace ringfall::services {

enum class AdFormat { RewardedVideo, Interstitial };

class AdOverlay : public platform::MonoBehaviour {
  RF_COMPONENT(AdOverlay)
 public:
  static constexpr const char* TEMPLATE = "Ads/Overlay";
  // Above the loading shield, the splash (sorting order 0) and the toast.
  static constexpr int kSortingOrder = 32000;

  // Authored.
  platform::Ref<platform::Text> title;
  platform::Ref<platform::Text> countdown;
  platform::Ref<platform::Image> progressFill;
  platform::Ref<platform::Button> closeButton;
  // The card: a touch on it is a click on the ad.
  platform::Ref<platform::Button> card;

  // Set by the network before the first frame.
  AdFormat format = AdFormat::RewardedVideo;
  // Which of the network's creatives is shown (the nth ad of the run).
  int creative = 0;
  std::string placement;
  // The network's side: one call per frame with the frame's game time, and the player's actions.
  std::function<void(float)> onFrame;
  std::function<void()> onClose;
  std::function<void()> onBack;
  std::function<void()> onClick;

  // Seconds of the ad played so far (it stops while the app is paused), and its length.
  float Elapsed() const { return elapsed; }
  float Length() const { return length; }
  bool Closable() const { return closable; }
  // Shows `elapsed` of `length` seconds played; the close button shows when `canClose`.
  void Present(float elapsed, float length, bool canClose);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void RemapReferences(const platform::Remapper& r) override;

 private:
  float elapsed = 0.f;
  float length = 0.f;
  bool closable = false;
  bool takesBackKey = false;
};

}  // namespace ringfall::services
