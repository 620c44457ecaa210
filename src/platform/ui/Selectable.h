#pragma once
// UI controls that take touches: the common part (interactable flag, the look
// of the normal / pressed / disabled states on a target graphic) and the
// pointer callbacks EventSystem sends.
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Signal.h"

namespace ringfall::platform {

struct PointerEventData {
  int pointerId = 0;
  Vector2 position;       // screen pixels, origin bottom-left
  Vector2 pressPosition;  // where the touch went down
};

// Multipliers of the target graphic's colour in each state.
struct ColorBlock {
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Behaviour {
 public:
  // A control that is not interactable ignores touches and shows its disabled look.
  bool interactable() const { return interactable_; }
  void SetInteractable(bool v);
  // Interactable, enabled, active, and not inside a non-interactable canvas group.
  bool IsInteractable() const;

  Graphic* targetGraphic() const { return targetGraphic_.Get(); }
  void SetTargetGraphic(Graphic* g) {
    targetGraphic_ = g;
    RefreshLook();
  }
  const ColorBlock& colors() const { return colors_; }
  void SetColors(const ColorBlock& c) { colors_ = c; }
  bool isPressed() const { return pressed_; }
  // The control's scale while pressed, against its scale at rest (1: no change).
  float pressedScale() const { return pressedScale_; }
  void SetPressedScale(float s) { pressedScale_ = s; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void RemapReferences(const Remapper& r) override { r(targetGraphic_); }

  // Sent by EventSystem: down over this control, up after a down on it, a click
  // (down and up over it), and moves of a finger that went down on it.
  virtual void OnPointerDown(const PointerEventData&);
  virtual void OnPointerUp(const PointerEventData&);
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}

  // Shows the state's look on the target graphic. Called whenever the state
  // changes: the control's own (interactable, pressed, enabled) and that of a
  // canvas group above it.
  void RefreshLook();

 protected:
  void ReleaseScale();

 private:
  Ref<Graphic> targetGraphic_;
  float pressedScale_ = 1.f;
  bool scaledDown_ = false;
  Vector3 restScale_{1, 1, 1};
  ColorBlock colors_;
  bool interactable_ = true;
  bool pressed_ = false;
};

class Button : public Selectable {
  RF_COMPONENT(Button)
 public:
  Signal<> onClick;
  void OnPointerClick(const PointerEventData&) override;
};

class Toggle : public Selectable {
  RF_COMPONENT(Toggle)
 public:
  bool isOn() const { return isOn_; }
  // Changes the state; onValueChanged is called when it really changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  // The mark shown while on (enabled exactly when isOn).
  Graphic* graphic() const { return graphic_.Get(); }
  void SetGraphic(Graphic* g);
  Signal<bool> onValueChanged;

  void OnPointerClick(const PointerEventData&) override;
  void RemapReferences(const Remapper& r) override {
    Selectable::RemapReferences(r);
    r(graphic_);
  }

 private:
  void RefreshMark();
  Ref<Graphic> graphic_;
  bool isOn_ = true;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
  RF_COMPONENT(Slider)
 public:
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  // Values snap to whole numbers when set.
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool w);
  float value() const { return value_; }
  // Clamped into [min, max] (and rounded for whole numbers); onValueChanged is
  // called when the stored value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);
  SliderDirection direction() const { return direction_; }
  void SetDirection(SliderDirection d) { direction_ = d; }
  Signal<float> onValueChanged;

  // The bar that grows with the value (its anchors are set) and the knob that
  // moves with it; both optional.
  RectTransform* fillRect() const { return fillRect_.Get(); }
  RectTransform* handleRect() const { return handleRect_.Get(); }
  void SetFillRect(RectTransform* r);
  void SetHandleRect(RectTransform* r);

  void OnPointerDown(const PointerEventData&) override;
  void OnDrag(const PointerEventData&) override;
  void RemapReferences(const Remapper& r) override {
    Selectable::RemapReferences(r);
    r(fillRect_);
    r(handleRect_);
  }

 private:
  float Clean(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void SetFromScreen(Vector2 p);
  Ref<RectTransform> fillRect_, handleRect_;
  float min_ = 0.f, max_ = 1.f, value_ = 0.f;
  bool wholeNumbers_ = false;
  SliderDirection direction_ = SliderDirection::LeftToRight;
};

}  // namespace ringfall::platform
