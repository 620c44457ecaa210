#pragma once
// A short message over the game: a dark rounded pill near the bottom of the
// screen that fades in, stays about two seconds and fades out. It sits above
// every screen, the shields and the splash, below a full-screen ad, and never
// takes a touch; it keeps clear of the buttons that can be pressed under it (it
// moves up past them while the screen it was said over stays). A message is about
// the screen it was said over: when that screen goes, it fades out where it is.
// A new message replaces the one shown. One per run, made on first use.
#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace ringfall::services {

class Toast : public platform::MonoBehaviour {
  RF_COMPONENT(Toast)
 public:
  static constexpr int kSortingOrder = 31000;
  static constexpr float kFade = 0.25f;
  // Fully shown, between the fades.
  static constexpr float kHold = 2.f;
  static constexpr int kFontSize = 44;

  // Shows `message` on the running engine's toast.
  static void Show(const std::string& message);
  // The running engine's toast, or null when none was made yet.
  static Toast* Current();
  // The screen under the message has gone: a shown message fades out from the
  // opacity it has, without moving. Nothing when none is shown.
  static void Dismiss();

  bool Showing() const { return showing; }
  const std::string& Message() const { return message; }
  // 0 (hidden) to 1 (fully shown).
  float Opacity() const;

  void Update() override;
  void RemapReferences(const platform::Remapper& r) override;

 private:
  void Build();
  void Display(const std::string& text);
  // Puts the pill at the lowest height where it covers no button that can be
  // pressed (the least covered height when there is none).
  void PlaceClear();
  float sinceCheck = 0.f;

  platform::Ref<platform::CanvasGroup> group;
  platform::Ref<platform::Image> pill;
  platform::Ref<platform::Text> label;
  std::string message;
  bool showing = false;
  bool leaving = false;  // fading out early: the screen it was about has gone
  float age = 0.f;       // unscaled seconds since the message came
};

}  // namespace ringfall::services
