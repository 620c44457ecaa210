/*
 * Runs the ad's screen for the network behind it. Clicks, the back key and each frame's game time
 * go out through the network's hooks; Present brings the played time back in and redraws the bar,
 * the countdown and the close button. The back key is taken while the component is enabled and
 * given back when it is disabled.
 */
#include "services/AdOverlay.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"

namespace ringfall::services {

using namespace platform;

void AdOverlay::Awake() {
  Ref<AdOverlay> self(this);
  auto forward = [self](std::function<void()> AdOverlay::*hook) {
    // The hook is read when the click comes, so one set after Awake still works, and a click after
    // the overlay is gone does nothing.
    return [self, hook] {
      AdOverlay* o = self.Get();
      if (o && o->*hook) (o->*hook)();
    };
  };
  if (Button* b = closeButton.Get()) b->onClick.AddListener(forward(&AdOverlay::onClose));
  if (Button* b = card.Get()) b->onClick.AddListener(forward(&AdOverlay::onClick));
  Present(0.f, length, false);
}

void AdOverlay::OnEnable() {
  if (takesBackKey) return;
  Engine::Current().input().TakeKey(KeyCode::Escape);
  takesBackKey = true;
}

void AdOverlay::OnDisable() {
  if (!takesBackKey) return;
  Engine::Current().input().ReleaseKey(KeyCode::Escape);
  takesBackKey = false;
}

void AdOverlay::Update() {
  if (Engine::Current().input().TakenKeyDown(KeyCode::Escape) && onBack) onBack();
  if (onFrame) onFrame(Time::deltaTime());
}

void AdOverlay::Present(float elapsed_, float length_, bool canClose) {
  elapsed = elapsed_;
  length = length_;
  closable = canClose;
  float left = length > 0.f ? std::fmax(0.f, length - elapsed) : 0.f;
  if (Image* fill = progressFill.Get()) fill->SetFillAmount(length > 0.f ? elapsed / length : 0.f);
  if (Text* t = countdown.Get()) {
    // The small offset keeps float noise from adding a second: 3.00005 s left shows 3, while 3.2
    // shows 4.
    int seconds = static_cast<int>(std::ceil(left - 1e-4f));
    if (format == AdFormat::RewardedVideo) {
      t->SetText(seconds > 0 ? "Reward in " + std::to_string(seconds) + " s" : "Reward granted");
    } else {
      t->SetText(seconds > 0 ? "Ad ends in " + std::to_string(seconds) + " s" : "Thanks for watching");
    }
  }
  if (Button* b = closeButton.Get()) b->gameObject()->SetActive(canClose);
}

void AdOverlay::RemapReferences(const Remapper& r) {
  r(title);
  r(countdown);
  r(progressFill);
  r(closeButton);
  r(card);
}

}  // namespace ringfall::services
