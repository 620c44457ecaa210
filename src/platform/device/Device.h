#pragma once
// The phone the game runs on, as far as the game asks anything of it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ringfall::platform {

// How strongly a vibration is felt: a light tick, or the strong default one.
enum class Haptic { Tick, Strong };

class Device {
 public:
  // The default vibration (strong). A backend with a vibration motor or a
  // rumble device makes it felt; every call is counted either way.
  static void Vibrate();
  static void Vibrate(Haptic kind);
  // The strong vibrations so far, and those of one kind.
  static int VibrateCount();
  static int HapticCount(Haptic kind);
  // Null: counted only (headless, or no device that vibrates).
  static void SetVibrateHandler(std::function<void(Haptic)> handler);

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

  // Whether an app of that package name is installed. On this desktop build
  // the installed apps are the list set by SetInstalledApps (--installed-apps),
  // else the package names in the data folder's kInstalledAppsFile, one a line
  // ('#' starts a comment). An empty name, a missing or unreadable file: false
  // (a file there that is not such a list is said once a run).
  static bool IsAppInstalled(const std::string& packageName);
  static void SetInstalledApps(std::optional<std::vector<std::string>> packages);
  static constexpr const char* kInstalledAppsFile = "installed-apps.txt";
  static constexpr size_t kMaxInstalledAppsBytes = 1u << 20;
  static constexpr size_t kMaxPackageName = 256;
  // The package names of an installed-apps file: one a line, '#' starts a
  // comment, and a line that is not a package name is left out. Nothing when the
  // text is not such a list at all (binary).
  static std::optional<std::vector<std::string>> ReadInstalledAppsList(std::string_view text);

  // The extras the app was launched with (a notification's intent extras; on
  // the desktop, --extra NAME=VALUE). Nothing for a name it was not given.
  static std::optional<std::string> LaunchExtra(const std::string& name);
  static void SetLaunchExtras(std::map<std::string, std::string> extras);

  // The system's large activity indicator, drawn above every screen while it
  // is started (a content overlay follows IsActivityIndicatorShown).
  static void StartActivityIndicator();
  static void StopActivityIndicator();
  static bool IsActivityIndicatorShown();
  static int ActivityIndicatorStarts();

  // The window's full-screen mode; a windowed backend installs the handler
  // that switches it. Headless, the state is only kept.
  static void SetFullScreen(bool on);
  static bool IsFullScreen();
  static void SetFullScreenHandler(std::function<void(bool)> handler);

  // Tests: forget the installed apps, extras, indicator and full-screen state.
  static void ResetLaunchState();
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
