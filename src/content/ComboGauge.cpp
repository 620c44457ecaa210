#include "content/ComboGauge.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace ringfall::content {

using namespace platform;

Vector2 ComboGauge::EndOf(float fill, float r) {
  const float a = Mathf::Clamp01(fill) * 2.f * Mathf::PI;
  return {std::sin(a) * r, std::cos(a) * r};
}

void ComboGauge::OnEnable() {
  flashLeft_ = 0.f;
  lastFill_ = indicator ? indicator->fillAmount() : 0.f;
  if (flash) flash->gameObject()->SetActive(false);
  LateUpdate();
}

void ComboGauge::LateUpdate() {
  Image* arc = indicator.Get();
  if (!arc) return;
  const float fill = arc->fillAmount();
  if (Image* cap = startCap.Get()) {
    cap->gameObject()->SetActive(fill > 0.f);
    cap->SetColor(arc->color());
  }
  if (Image* cap = endCap.Get()) {
    // The cap rides the end of the arc in the arc's colour; an empty arc has none.
    cap->gameObject()->SetActive(fill > 0.f);
    cap->gameObject()->GetComponent<RectTransform>()->SetAnchoredPosition(EndOf(fill, radius));
    cap->SetColor(arc->color());
  }
  // Closing the arc (the fire power-up) flashes once.
  if (fill >= 1.f && lastFill_ < 1.f) flashLeft_ = kFlashTime;
  lastFill_ = fill;
  if (Image* f = flash.Get()) {
    const bool on = flashLeft_ > 0.f;
    f->gameObject()->SetActive(on);
    if (on) {
      const float t = 1.f - flashLeft_ / kFlashTime;  // 0 to 1 over the flash
      const float grow = 1.f + kFlashGrowth * (1.f - (1.f - t) * (1.f - t));
      f->gameObject()->GetComponent<RectTransform>()->SetLocalScale({grow, grow, 1.f});
      f->SetColor({1.f, 0.95f, 0.8f, 0.9f * (1.f - t)});
      flashLeft_ -= Time::deltaTime();
    }
  }
}

}  // namespace ringfall::content
