#pragma once
// A second chance after a lost run: a countdown runs down a ring; a rewarded
// video watched before it ends continues the run where it stopped. When the
// countdown ends, or the player declines or presses back, the level starts
// again from its beginning.
#include <any>

#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/RewardedVideoState.h"
#include "shell/SceneBase.h"

namespace Velmar {

class UIRevive : public Scene {
  RF_COMPONENT(UIRevive)
 public:
  ringfall::platform::Ref<ringfall::platform::Image> fillImage;
  ringfall::platform::Ref<ringfall::platform::Text> txtTime;
  float time = 5.f;
  // The watch button's look: faded while no video can be had (it still asks when pressed).
  ringfall::platform::Ref<ringfall::platform::CanvasGroup> reviveLook;
  static constexpr float kUnavailableAlpha = 0.45f;

  void Init(const std::any& data) override;
  void Revive();
  void Close();
  void OnBackButtonPressed() override { Close(); }
  void Update() override;
  void RemapReferences(const ringfall::platform::Remapper& r) override;

  // A video asked for and not answered yet: the watch button does nothing
  // meanwhile, and a close (the back key) waits for the answer.
  bool Requesting() const { return requesting; }
  bool Counting() const { return tween.IsPlaying(); }

 private:
  void OnVideo(ringfall::RewardedVideoState state);
  ringfall::platform::Tween tween;
  bool requesting = false;
  bool closing = false;
  // Declined (the back key) while a video was asked for: restart unless it is watched.
  bool closeOnAnswer = false;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::UIRevive;
}
