#pragma once
// One row of the tuning panel: the option's name, a slider and its value.
#include <functional>
#include <string>

#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Velmar {

class UISlider : public ringfall::platform::MonoBehaviour {
  RF_COMPONENT(UISlider)
 public:
  ringfall::platform::Ref<ringfall::platform::Text> txtName;
  ringfall::platform::Ref<ringfall::platform::Slider> slider;
  ringfall::platform::Ref<ringfall::platform::Text> txtNumb;
  float minValue = 0.f;
  float maxValue = 1.0f;
  std::function<void(float)> onValueChanged;

  float value() const { return _curvalue; }
  void Init(const std::string& name, float value, float min, float max, std::function<void(float)> onValueChanged);
  void SetValue(float val);
  void UpdateValue(float val);

  void Awake() override { Hook(); }
  void RemapReferences(const ringfall::platform::Remapper& r) override;

 private:
  // The slider's only listener is UpdateValue; made once, whichever of Awake
  // and Init comes first (a row made under a hidden panel wakes later).
  void Hook();
  bool hooked = false;
  float _curvalue = 0.f;
};

// The value as the row shows it: at most two decimals, no trailing zeros.
std::string FormatTuningValue(float v);

}  // namespace Velmar

namespace ringfall {
using Velmar::UISlider;
}
