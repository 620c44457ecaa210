#pragma once
// The system's large activity indicator, drawn above every screen: shows its
// spinner while Device's indicator is started and turns it.
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace Velmar {

class ActivityIndicator : public ringfall::platform::MonoBehaviour {
  RF_COMPONENT(ActivityIndicator)
 public:
  ringfall::platform::Ref<ringfall::platform::GameObject> spinner;
  // Degrees a second.
  float speed = 300.f;

  void Update() override;
  void RemapReferences(const ringfall::platform::Remapper& r) override { r(spinner); }
};

}  // namespace Velmar
