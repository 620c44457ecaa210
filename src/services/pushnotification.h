#pragma once
// Opens the address a push notification launched the app with (the launch
// extra "marketUrl"), under the system's large activity indicator, which is
// stopped again when the game comes back to the front. It also leaves
// full-screen mode and logs every pause and resume. One instance for the run;
// it survives scene changes, and a second copy destroys itself at once.
#include <cstdint>
#include <string>

#include "platform/core/Routine.h"
#include "platform/scene/Component.h"

namespace Velmar {

class pushnotification : public ringfall::platform::MonoBehaviour {
  RF_COMPONENT(pushnotification)
 public:
  static inline const std::string MARKET_URL_EXTRA = "marketUrl";
  // The live instance of the running engine, or null.
  static pushnotification* instance();

  void Awake() override;
  void OnApplicationPause(bool paused) override;

 private:
  ringfall::platform::Routine LoadSceneFromNotification();
  // The handle is only good for the run that made it.
  static inline ringfall::platform::Ref<pushnotification> _instance;
  static inline uint64_t _instanceRun = 0;
  bool isOnAndroid = false;
  bool waitingForReturn = false;
};

}  // namespace Velmar
