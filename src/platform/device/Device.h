#pragma once
// The phone the game runs on, as far as the game asks anything of it.
#include <functional>

namespace ringfall::platform {

class Device {
 public:
  // The default vibration. A backend with a rumble device makes it felt; every
  // call is counted either way.
  static void Vibrate();
  static int VibrateCount();
  static void SetVibrateHandler(std::function<void()> handler);
};

}  // namespace ringfall::platform
