#include "services/pushnotification.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/log/Debug.h"

namespace Velmar {

using namespace ringfall::platform;

pushnotification* pushnotification::instance() {
  if (!Engine::HasCurrent() || _instanceRun != Engine::Current().RunId()) return nullptr;
  return _instance.Get();
}

void pushnotification::Awake() {
  if (pushnotification* other = instance(); other && other != this) {
    Destroy(gameObject());
    return;
  }
  _instance = this;
  _instanceRun = Engine::Current().RunId();
  DontDestroyOnLoad(gameObject());
  isOnAndroid = true;
  Device::SetFullScreen(false);
  StartCoroutine(this, LoadSceneFromNotification());
}

Routine pushnotification::LoadSceneFromNotification() {
  std::optional<std::string> url = Device::LaunchExtra(MARKET_URL_EXTRA);
  if (!url || url->empty()) co_return;
  // The address came from outside the game: only what the device opens
  // (http, https, market) is handed on, and nothing else starts the indicator.
  if (!Device::IsOpenableURL(*url)) {
    Debug::LogWarning("pushnotification: the notification's address is not http, https or market; not opened");
    co_return;
  }
  Device::StartActivityIndicator();
  co_await NextFrame{};
  waitingForReturn = Device::OpenURL(*url);
  // Nothing took the address: the game stays in front, so the indicator goes now.
  if (!waitingForReturn) Device::StopActivityIndicator();
}

void pushnotification::OnApplicationPause(bool paused) {
  if (!isOnAndroid) return;
  Debug::Log(paused ? "Application Paused" : "Application Resumed");
  if (!paused && waitingForReturn) {
    waitingForReturn = false;
    Device::StopActivityIndicator();
  }
}

}  // namespace Velmar
