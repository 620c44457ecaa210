#pragma once
// A two-state switch: one look for on, another for off.
#include "platform/scene/GameObject.h"

namespace Velmar {

class CustomToggle : public ringfall::platform::MonoBehaviour {
  RF_COMPONENT(CustomToggle)
 public:
  ringfall::platform::Ref<ringfall::platform::GameObject> on;
  ringfall::platform::Ref<ringfall::platform::GameObject> off;

  void Set(bool enabled) {
    if (auto* o = on.Get()) o->SetActive(enabled);
    if (auto* o = off.Get()) o->SetActive(!enabled);
  }
  void RemapReferences(const ringfall::platform::Remapper& r) override {
    r(on);
    r(off);
  }
};

}  // namespace Velmar

namespace ringfall {
using Velmar::CustomToggle;
}
