/*
 * Runs the state, look and values of the controls. Pointer callbacks change the state first and
 * RefreshLook then derives the tint from it, so that order matters. Button and Toggle act on a
 * click, while Slider acts on down and drag, turning the screen point into a value that places its
 * bar and knob through their anchors. Interactability is checked again at each of these moments,
 * since it can change while a finger is down.
 */
#include "platform/ui/Selectable.h"

#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace ringfall::platform {

// ---- CanvasGroup ----

void CanvasGroup::SetInteractable(bool v) {
  if (interactable_ == v) return;
  interactable_ = v;
  RefreshControls();
}

void CanvasGroup::RefreshControls() {
  // Controls that are not active take their look when they become active.
  if (!gameObject() || !gameObject()->activeInHierarchy()) return;
  for (Selectable* s : gameObject()->GetComponentsInChildren<Selectable>()) s->RefreshLook();
}

// ---- Selectable ----

void Selectable::SetInteractable(bool v) {
  interactable_ = v;
  if (!v) pressed_ = false;
  RefreshLook();
}

bool Selectable::IsInteractable() const {
  if (!interactable_ || !IsActiveAndEnabled()) return false;
  // The climb starts at the control's own object, and a single enabled group that is not
  // interactable is enough to block it, whatever the groups nearer to the control say.
  for (const Transform* t = transform(); t; t = t->parent())
    if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->IsActiveAndEnabled() && !g->interactable())
      return false;
  return true;
}

void Selectable::Awake() {
  // A graphic assigned before this runs is kept.
  if (!targetGraphic_) targetGraphic_ = gameObject()->GetComponent<Graphic>();
}

void Selectable::OnEnable() { RefreshLook(); }

// Ends a press in progress, so the control does not come back later still shrunk or pressed.
void Selectable::OnDisable() {
  pressed_ = false;
  ReleaseScale();
  RefreshLook();
}

void Selectable::OnPointerDown(const PointerEventData&) {
  pressed_ = IsInteractable();
  if (pressed_ && pressedScale_ != 1.f) {
    // Read at each press, so a scale set between presses is respected: a rest scale of 2 with a
    // pressed scale of 0.9 shows 1.8 and returns to 2.
    restScale_ = transform()->localScale();
    transform()->SetLocalScale(restScale_ * pressedScale_);
    scaledDown_ = true;
  }
  RefreshLook();
}

void Selectable::OnPointerUp(const PointerEventData&) {
  pressed_ = false;
  ReleaseScale();
  RefreshLook();
}

void Selectable::ReleaseScale() {
  // An up also follows a press that never shrank the control; without this test it would overwrite
  // the current scale with an old rest scale.
  if (!scaledDown_) return;
  scaledDown_ = false;
  transform()->SetLocalScale(restScale_);
}

void Selectable::RefreshLook() {
  Graphic* g = targetGraphic_.Get();
  if (!g) return;
  // Disabled is tested first and so wins over pressed.
  if (!IsInteractable())
    g->SetTint(colors_.disabledColor);
  else if (pressed_)
    g->SetTint(colors_.pressedColor);
  else
    g->SetTint(colors_.normalColor);
}

// ---- Button ----

void Button::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) onClick.Invoke();
}

// ---- Toggle ----

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  // The mark is updated before the listeners run, so they find the toggle already in its new
  // state.
  RefreshMark();
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  RefreshMark();
}

void Toggle::SetGraphic(Graphic* g) {
  graphic_ = g;
  RefreshMark();
}

void Toggle::RefreshMark() {
  if (Graphic* g = graphic_.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

// ---- Slider ----

float Slider::Clean(float v) const {
  v = Mathf::Clamp(v, min_, max_);
  if (wholeNumbers_) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  float clean = Clean(v);
  bool changed = clean != value_;
  value_ = clean;
  // Done even when the value is unchanged, because a new limit still moves the knob: with a
  // minimum of 0, a value of 5 sits at 0.5 for a maximum of 10 and at 0.25 for 20.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
  min_ = v;
  // Setting the stored value again pulls it into the new range and notifies only if that changed
  // it.
  Set(value_, true);
}
void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
}
void Slider::SetWholeNumbers(bool w) {
  wholeNumbers_ = w;
  Set(value_, true);
}

float Slider::normalizedValue() const { return Mathf::InverseLerp(min_, max_, value_); }
void Slider::SetNormalizedValue(float t) { SetValue(Mathf::Lerp(min_, max_, t)); }

void Slider::SetFillRect(RectTransform* r) {
  fillRect_ = r;
  UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* r) {
  handleRect_ = r;
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  bool vertical = direction_ == SliderDirection::BottomToTop || direction_ == SliderDirection::TopToBottom;
  bool reversed = direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
  int axis = vertical ? 1 : 0;
  // Replaces the coordinate along the slider and keeps the other, so the anchors set across the
  // track survive.
  auto set = [axis](Vector2 v, float x) {
    (axis == 0 ? v.x : v.y) = x;
    return v;
  };
  if (RectTransform* fill = fillRect_.Get()) {
    Vector2 lo = fill->anchorMin(), hi = fill->anchorMax();
    // A reversed bar grows from the far end: at t = 0.3 it spans 0.7 to 1.
    if (reversed)
      fill->SetAnchors(set(lo, 1.f - t), set(hi, 1.f));
    else
      fill->SetAnchors(set(lo, 0.f), set(hi, t));
  }
  if (RectTransform* handle = handleRect_.Get()) {
    float at = reversed ? 1.f - t : t;
    handle->SetAnchors(set(handle->anchorMin(), at), set(handle->anchorMax(), at));
  }
}

void Slider::SetFromScreen(Vector2 p) {
  // The track is the knob's parent when there is a knob, else the bar's parent, else the slider.
  const Transform* track = transform();
  // Anchors are fractions of the parent's rectangle, so the touch is measured in that same
  // rectangle to bring the knob under the finger.
  if (RectTransform* h = handleRect_.Get(); h && h->transform()->parent())
    track = h->transform()->parent();
  else if (RectTransform* f = fillRect_.Get(); f && f->transform()->parent())
    track = f->transform()->parent();
  Rect r;
  Matrix4x4 m;
  if (!ResolveUILayout(track, r, m)) return;
  Vector3 local = m.Inverse().MultiplyPoint({p.x, p.y, 0});
  bool vertical = direction_ == SliderDirection::BottomToTop || direction_ == SliderDirection::TopToBottom;
  bool reversed = direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
  float t =
      vertical ? Mathf::InverseLerp(r.yMin(), r.yMax(), local.y) : Mathf::InverseLerp(r.xMin(), r.xMax(), local.x);
  // The direction is undone here as UpdateVisuals applied it: a touch at 0.8 of a right-to-left
  // track means 0.2.
  SetNormalizedValue(reversed ? 1.f - t : t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  // The base press comes first, so value listeners called by the jump to the finger already see
  // the slider as pressed.
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromScreen(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (IsInteractable()) SetFromScreen(e.position);
}

}  // namespace ringfall::platform
