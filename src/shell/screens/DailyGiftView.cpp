/*
 * Drives the home screen's gift from one flag, `offered`, which both methods set. Enabling the
 * view runs Refresh, which asks DailyGift what is due and resets the gift to match. Take ends the
 * offer, then claims through DailyGift, and the event, sound and rising label use what that claim
 * returns, not the captions set earlier.
 */
#include "shell/screens/DailyGiftView.h"

#include <string>

#include "player/DailyGift.h"
#include "services/Analytics.h"
#include "services/SoundManager.h"

namespace Velmar {

using namespace ringfall;
using namespace ringfall::platform;

void DailyGiftView::OnEnable() { Refresh(); }

bool DailyGiftView::Shown() const { return offered; }

void DailyGiftView::Refresh() {
  const std::optional<DailyGift::Gift> due = DailyGift::Today();
  offered = due.has_value();
  if (auto* t = taken.Get()) t->gameObject()->SetActive(false);
  RectTransform* g = gift.Get();
  if (!g) return;
  g->gameObject()->SetActive(offered);
  // Both tweens drive the gift's scale, so they stop before it is reset; a leftover close would
  // shrink the gift again and hide it.
  pulse.Kill();
  close.Kill();
  g->SetLocalScale({1, 1, 1});
  if (!offered) return;
  if (auto* t = dayText.Get()) t->SetText("DAY " + std::to_string(due->day));
  if (auto* t = coinsText.Get()) t->SetText("+" + std::to_string(due->coins));
  // A gentle breath, like the other idle hints.
  pulse = Tween::Scale(g->transform(), 1.06f, 0.6f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
}

void DailyGiftView::Take() {
  if (!offered) return;
  // Cleared first, so a second tap during the 0.25 s shrink stops at the check above.
  offered = false;
  const std::optional<DailyGift::Gift> given = DailyGift::Take();
  RectTransform* g = gift.Get();
  pulse.Kill();
  if (g) {
    close =
        Tween::Scale(g->transform(), 0.f, kCloseTime).SetEase(Ease::InQuad).OnComplete([ref = Ref<RectTransform>(g)] {
          if (RectTransform* r = ref.Get()) r->gameObject()->SetActive(false);
        });
  }
  // Nothing was due after all (the clock set back while home was up): the gift just goes.
  if (!given) return;
  if (Analytics* a = Analytics::Instance()) a->LogEvent(Analytics::DailyGiftEvent(given->day));
  if (SoundManager* s = SoundManager::Instance()) s->PlaySFX("coin", 1.f);
  CanvasGroup* group = taken.Get();
  auto* rt = group ? group->gameObject()->GetComponent<RectTransform>() : nullptr;
  if (!rt || !g) return;
  if (auto* t = takenText.Get()) t->SetText("+" + std::to_string(given->coins));
  group->gameObject()->SetActive(true);
  group->SetAlpha(1.f);
  // The label keeps its own x and starts at the gift's height: from y = -300 it rises to -210.
  rt->SetAnchoredPosition({rt->anchoredPosition().x, g->anchoredPosition().y});
  rise = Tween::AnchorPosY(rt, g->anchoredPosition().y + kRise, kRiseTime).SetEase(Ease::OutQuad);
  // Waits 0.55 s, then fades for 0.55 s, ending together with the 1.1 s rise.
  fade =
      Tween::Fade(group, 0.f, kRiseTime * 0.5f).SetDelay(kRiseTime * 0.5f).OnComplete([ref = Ref<CanvasGroup>(group)] {
        if (CanvasGroup* c = ref.Get()) c->gameObject()->SetActive(false);
      });
}

void DailyGiftView::RemapReferences(const Remapper& r) {
  r(gift);
  r(dayText);
  r(coinsText);
  r(taken);
  r(takenText);
}

}  // namespace Velmar
