#pragma once
// The phone the game runs on, as far as the game asks anything of it.
#include <functional>
#include <string>
#include <vector>

namespace ringfall::platform {

class Device {
 public:
  // The default vibration. A backend with a rumble device makes it felt; every
  // call is counted either way.
  static void Vibrate();
  static int VibrateCount();
  static void SetVibrateHandler(std::function<void()> handler);

  // Opens `address` in the system's browser or store, never through a shell.
  // Only http://, https:// (with a host) and market:// addresses of printable
  // ASCII up to kMaxUrlLength characters are opened; anything else is refused
  // with a warning and answers false. Every opened address is logged and
  // recorded; a windowed backend installs the handler that really opens it.
  static bool OpenURL(const std::string& address);
  static bool IsOpenableURL(const std::string& address);
  static const std::vector<std::string>& OpenedURLs();
  static void ClearOpenedURLs();
  // The handler answers whether the system took the address. Null: record only.
  static void SetOpenURLHandler(std::function<bool(const std::string&)> handler);
  static constexpr size_t kMaxUrlLength = 2048;
};

// The running install, in the engine's usual spelling.
class SystemInfo {
 public:
  // A random version-4 GUID ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", lower-case
  // hex) made from the secure random source on first use and kept in the running
  // engine's key-value store, so it stays the same across runs on one data
  // folder. The game's seeded random source is not touched.
  static std::string deviceUniqueIdentifier();
  static constexpr const char* kDeviceIdKey = "DeviceUniqueIdentifier";
  // The same kind of identifier, kept under `key` (another identity of the install,
  // such as the advertising identifier).
  static std::string StoredGuid(const std::string& key);
};

}  // namespace ringfall::platform
