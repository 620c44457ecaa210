#include "shell/screens/UIRevive.h"

#include <cmath>

#include "core/Gameplay.h"
#include "platform/scene/GameObject.h"
#include "services/Ads.h"
#include "shell/SceneManager.h"

namespace Velmar {

using namespace ringfall;
using namespace ringfall::platform;

void UIRevive::Init(const std::any&) {
  requesting = false;
  closing = false;
  closeOnAnswer = false;
  tween.Kill();
  Image* fill = fillImage.Get();
  if (!fill) return;
  fill->SetFillAmount(1.f);
  Ref<UIRevive> self(this);
  tween = Tween::FillAmount(fill, 0.f, time)
              .SetEase(Ease::Linear)
              .OnUpdate([self] {
                UIRevive* r = self.Get();
                if (!r || !r->fillImage || !r->txtTime) return;
                int left = static_cast<int>(r->fillImage->fillAmount() * r->time);
                r->txtTime->SetText(std::to_string(left));
              })
              .OnComplete([self] {
                if (UIRevive* r = self.Get()) r->Close();
              });
}

void UIRevive::Revive() {
  // One request at a time: a second press while the first is pending would be
  // answered "closed" and restart the countdown under the running ad.
  if (requesting || closing) return;
  Ads* ads = Ads::Instance();
  if (!ads) return;
  requesting = true;
  tween.Pause();
  Ref<UIRevive> self(this);
  ads->ShowRewardedVideo("revive", [self](RewardedVideoState state) {
    if (UIRevive* r = self.Get()) r->OnVideo(state);
  });
}

void UIRevive::OnVideo(RewardedVideoState state) {
  requesting = false;
  if (closing) return;
  if (state == RewardedVideoState::Watched) {
    // A video watched to its end always revives, whatever was pressed meanwhile.
    closing = true;
    tween.Kill();
    if (auto* m = SceneManager::Instance()) m->CloseScene(SceneID::Revive);
    if (Gameplay* g = Gameplay::Instance()) g->Revive();
    return;
  }
  if (closeOnAnswer) {
    Close();
    return;
  }
  tween.Play();
}

void UIRevive::Close() {
  if (closing) return;
  // While a video is asked for, its answer decides: the close waits for it.
  if (requesting) {
    closeOnAnswer = true;
    return;
  }
  closing = true;
  tween.Kill();
  if (SceneManager* m = SceneManager::Instance()) m->CloseAndReloadGameplay(SceneID::Revive);
}

void UIRevive::Update() {
  CanvasGroup* look = reviveLook.Get();
  if (!look) return;
  Ads* ads = Ads::Instance();
  const bool available = requesting || (ads && ads->CanShowRewardedVideo());
  look->SetAlpha(available ? 1.f : kUnavailableAlpha);
}

void UIRevive::RemapReferences(const Remapper& r) {
  r(fillImage);
  r(txtTime);
  r(reviveLook);
}

}  // namespace Velmar
