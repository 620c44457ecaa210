#pragma once
// Fades and blocks a whole UI subtree at once: its alpha multiplies the colours
// of every graphic below it; when it does not block raycasts, touches pass
// through the subtree; when it is not interactable, its controls ignore touches.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace ringfall::platform {

class CanvasGroup : public Behaviour {
  RF_COMPONENT(CanvasGroup)
 public:
  float alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = Mathf::Clamp01(a); }
  bool interactable() const { return interactable_; }
  // The controls below change their look with it.
  void SetInteractable(bool v);
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }

 void OnEnable() override { RefreshControls(); }
  void OnDisable() override { RefreshControls(); }

 private:
  void RefreshControls();
  float alpha_ = 1.f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
};

}  // namespace ringfall::platform
