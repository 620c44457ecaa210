#pragma once
// Takes the touches of each frame to the UI: finds the graphic under a finger,
// and sends the control above it its down, drag, up and click (a click is a
// down and an up over the same control). One per scene that has UI.
#include <vector>

#include "platform/ui/Selectable.h"

namespace ringfall::platform {

class EventSystem : public Behaviour {
  RF_COMPONENT(EventSystem)
 public:
  // The enabled event system of the running engine, or null.
  static EventSystem* current();

  // True when the touch with this finger id (this frame's touches, -1 = the mouse,
  // which is finger 0) lies over an active graphic that takes touches.
  bool IsPointerOverGameObject(int fingerId = -1) const;

  // The topmost active graphic that takes touches at a screen point, or null.
  static Graphic* RaycastGraphic(Vector2 screenPoint);
  // The enabled control that would get a touch at a screen point, or null.
  static Selectable* RaycastSelectable(Vector2 screenPoint);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Press {
    int fingerId;
    Ref<Selectable> target;
    Vector2 pressPosition;
  };
  std::vector<Press> presses_;
  uint64_t engineRun_ = 0;
};

}  // namespace ringfall::platform
