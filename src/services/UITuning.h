#pragma once
// The developer tuning panel: labelled sliders bound to named tuning values,
// Save and Load buttons that keep them in the key-value store ("tunning_" + id)
// and a toggle that shows or hides the list. Only a studio build places it
// (RINGFALL_TUNING), with the game's tuning values as its options.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "services/UISlider.h"

namespace Velmar {

class UITuning : public ringfall::platform::MonoBehaviour {
  RF_COMPONENT(UITuning)
 public:
  static inline const std::string KEY_PREFIX = "tunning_";

  ringfall::platform::Ref<ringfall::platform::Toggle> toggleHide;
  ringfall::platform::Ref<ringfall::platform::Button> btnSave, btnLoad;
  ringfall::platform::Ref<ringfall::platform::GameObject> TunningPanel;
  // Template of one row (an object with a UISlider), kept outside the scene.
  ringfall::platform::GameObject* rowTemplate = nullptr;
  ringfall::platform::Ref<ringfall::platform::RectTransform> content;
  std::map<std::string, ringfall::platform::Ref<UISlider>> dictUISlider;
  std::vector<std::string> listKey;

  void Awake() override;
  void OnValueChanged(bool isOn);
  void Save();
  void Load();
  // Adds a row for option `id`. A second registration of an id is refused.
  void AddNewTunningOption(const std::string& id, float value, float min, float max,
                           std::function<void(float)> onValueChanged);

  void RemapReferences(const ringfall::platform::Remapper& r) override;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::UITuning;
}
