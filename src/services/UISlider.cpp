/*
 * Ties a slider to a text and a callback, with the slider as the source of truth. A change, by
 * hand or through SetValue, reaches UpdateValue through the slider's listener, which stores the
 * number, shows it and then tells the callback.
 */
#include "services/UISlider.h"

#include <cmath>
#include <cstdio>

namespace Velmar {

using namespace ringfall::platform;

std::string FormatTuningValue(float v) {
  char buf[64];
  // "1.50" becomes "1.5" and "2.00" becomes "2"; the point stops the stripping, so "100.00" keeps
  // its zeros as "100". A small negative such as -0.001 prints as "-0.00" and ends as "0".
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

void UISlider::Hook() {
  Slider* s = slider.Get();
  // Without a slider the row stays unhooked, so a later call can still connect it.
  if (hooked || !s) return;
  hooked = true;
  s->onValueChanged.RemoveAllListeners();
  Ref<UISlider> self(this);
  s->onValueChanged.AddListener([self](float v) {
    if (UISlider* row = self.Get()) row->UpdateValue(v);
  });
}

void UISlider::UpdateValue(float val) {
  _curvalue = val;
  if (Text* t = txtNumb.Get()) t->SetText(FormatTuningValue(val));
  if (onValueChanged) onValueChanged(_curvalue);
}

void UISlider::Init(const std::string& name, float value, float min, float max, std::function<void(float)> callback) {
  Hook();
  if (Text* t = txtName.Get()) t->SetText(name);
  minValue = min;
  maxValue = max;
  onValueChanged = std::move(callback);
  Slider* s = slider.Get();
  if (!s) return;
  s->SetMinValue(min);
  s->SetMaxValue(max);
  // Read after the range is set, so the comparison sees only what SetValue changes.
  float before = s->value();
  s->SetValue(value);
  // An unchanged slider sends nothing: show the value all the same.
  if (s->value() == before) UpdateValue(s->value());
}

void UISlider::SetValue(float val) {
  if (Slider* s = slider.Get()) s->SetValue(val);
}

void UISlider::RemapReferences(const Remapper& r) {
  r(txtName);
  r(slider);
  r(txtNumb);
}

}  // namespace Velmar
