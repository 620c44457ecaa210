/*
 * Copies the state of Device's indicator to the spinner each frame and turns it in unscaled time,
 * so it moves even while the game is paused.
 */
#include "shell/ActivityIndicator.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/scene/Transform.h"

namespace Velmar {

using namespace ringfall::platform;

void ActivityIndicator::Update() {
  GameObject* s = spinner.Get();
  if (!s) return;
  bool shown = Device::IsActivityIndicatorShown();
  if (s->activeSelf() != shown) s->SetActive(shown);
  if (!shown) return;
  Vector3 e = s->transform()->localEulerAngles();
  // At the default speed a 0.02 s frame takes 6 degrees off z.
  s->transform()->SetLocalEulerAngles({e.x, e.y, e.z - speed * Engine::Current().unscaledDeltaTime()});
}

}  // namespace Velmar
