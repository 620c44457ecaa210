/*
 * Keeps the device's state in this file's globals and lets a backend plug in handlers. A call such
 * as Vibrate, OpenURL or SetFullScreen first records what was asked, then runs the handler if one
 * is set, so the queries answer the same with or without a window. Installed apps come from a list
 * set in memory or, failing that, from a file read anew on each query. Identifiers are made from
 * random bytes once and afterwards read back from the current engine's store, so an engine must
 * exist before one is asked for.
 */
#include "platform/device/Device.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <random>

#include "BuildSettings.h"
#include "platform/core/Engine.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/log/Debug.h"
#include "platform/net/HttpRequest.h"

namespace ringfall::platform {

namespace {
int g_vibrations[2] = {0, 0};
std::function<void(Haptic)> g_handler;
std::function<bool(const std::string&)> g_openUrl;
std::vector<std::string> g_opened;
// Disengaged means no list was set and IsAppInstalled turns to the file; an engaged but empty list
// means no app is installed and the file is not read.
std::optional<std::vector<std::string>> g_installed;
std::map<std::string, std::string> g_extras;
bool g_indicator = false;
int g_indicatorStarts = 0;
bool g_fullScreen = false;
std::function<void(bool)> g_fullScreenHandler;

// Also strips the carriage return that a CRLF file leaves at the end of a line.
std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Checks only the form, with hex digits of either case. The version and variant digits are not
// looked at.
bool IsGuid(const std::string& s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // isxdigit is undefined for negative values, which a plain char above 0x7F can be, hence the
    // cast.
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

std::string NewGuidText() {
  std::array<uint8_t, 16> g{};
  if (!crypto::FillSecureRandom(g)) {
    // Not the game's seeded source either: the seed must keep replaying the same game.
    Debug::LogWarning("device: the secure random source failed; the device identifier comes from the system's entropy");
    std::random_device rd;
    for (auto& b : g) b = static_cast<uint8_t>(rd());
  }
  // The low four bits stay random: 0xAB becomes 0x4B.
  g[6] = static_cast<uint8_t>((g[6] & 0x0F) | 0x40);  // version 4
  // The top two bits become 10, so 0xFF turns into 0xBF and this digit is 8, 9, a or b.
  g[8] = static_cast<uint8_t>((g[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < g.size(); ++i) {
    // Dashes after 8, 12, 16 and 20 digits land on the positions 8, 13, 18 and 23 that IsGuid
    // tests.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[g[i] >> 4];
    out += kHex[g[i] & 0xF];
  }
  return out;
}
}  // namespace

void Device::Vibrate() { Vibrate(Haptic::Strong); }

void Device::Vibrate(Haptic kind) {
  ++g_vibrations[kind == Haptic::Tick ? 0 : 1];
  if (g_handler) g_handler(kind);
}

int Device::VibrateCount() { return HapticCount(Haptic::Strong); }
int Device::HapticCount(Haptic kind) { return g_vibrations[kind == Haptic::Tick ? 0 : 1]; }
void Device::SetVibrateHandler(std::function<void(Haptic)> handler) { g_handler = std::move(handler); }

bool Device::IsOpenableURL(const std::string& address) {
  if (IsWebAddress(address, kMaxUrlLength)) return true;
  if (address.size() > kMaxUrlLength) return false;
  std::string scheme = address.substr(0, 9);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](char c) { return std::tolower(c); });
  if (scheme != "market://" || address.size() == 9) return false;
  return std::all_of(address.begin(), address.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7f;
  });
}

bool Device::OpenURL(const std::string& address) {
  if (!IsOpenableURL(address)) {
    Debug::LogWarning("device: refused to open an address that is not http, https or market (or is malformed)");
    return false;
  }
  // Recorded before the handler runs, so an address the system then turns down still stands in
  // OpenedURLs.
  g_opened.push_back(address);
  Debug::Log("device: open " + address);
  if (!g_openUrl) return true;
  bool taken = g_openUrl(address);
  if (!taken) Debug::LogWarning("device: the system could not open " + address);
  return taken;
}

const std::vector<std::string>& Device::OpenedURLs() { return g_opened; }
void Device::ClearOpenedURLs() { g_opened.clear(); }
void Device::SetOpenURLHandler(std::function<bool(const std::string&)> handler) { g_openUrl = std::move(handler); }

std::optional<std::vector<std::string>> Device::ReadInstalledAppsList(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<std::string> out;
  size_t pos = 0;
  // For "a\nb" the lines start at 0 and 2, then pos becomes 4 and the loop ends. A final newline
  // gives one more empty line, which the name test drops.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string line(text.substr(pos, nl - pos));
    pos = nl + 1;
    // The comment is cut before trimming, so the blanks in front of '#' go as well.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    line = Trimmed(line);
    // A package name: letters, digits, '_' and '.', as the platform allows them.
    const bool name = !line.empty() && line.size() <= kMaxPackageName &&
                      std::all_of(line.begin(), line.end(), [](char c) {
                        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '_' || c == '.';
                      });
    if (name) out.push_back(std::move(line));
  }
  return out;
}

bool Device::IsAppInstalled(const std::string& packageName) {
  if (packageName.empty()) return false;
  if (g_installed) return std::find(g_installed->begin(), g_installed->end(), packageName) != g_installed->end();
  if (!Engine::HasCurrent()) return false;
  const auto file = Engine::Current().dataDir() / kInstalledAppsFile;
  FileRead read = Files::Read(file, kMaxInstalledAppsBytes);
  if (read.status == ReadStatus::Missing) return false;
  std::optional<std::vector<std::string>> listed;
  if (read.status == ReadStatus::Ok) listed = ReadInstalledAppsList(read.data);
  // Reached both when the read failed and when the text held a NUL byte.
  if (!listed) {
    // Said once a run: the search asks for every item.
    static uint64_t warnedRun = 0;
    // Comparing run ids instead of setting a flag lets a later run in the same process warn again.
    if (warnedRun != Engine::Current().RunId()) {
      warnedRun = Engine::Current().RunId();
      Debug::LogWarning("device: " + file.string() + " is not a list of package names; no app counts as installed");
    }
    return false;
  }
  return std::find(listed->begin(), listed->end(), packageName) != listed->end();
}

void Device::SetInstalledApps(std::optional<std::vector<std::string>> packages) { g_installed = std::move(packages); }

std::optional<std::string> Device::LaunchExtra(const std::string& name) {
  auto it = g_extras.find(name);
  if (it == g_extras.end()) return std::nullopt;
  return it->second;
}

void Device::SetLaunchExtras(std::map<std::string, std::string> extras) { g_extras = std::move(extras); }

// This is a flag, not a nesting count: one stop hides the indicator however many starts came
// before.
void Device::StartActivityIndicator() {
  g_indicator = true;
  ++g_indicatorStarts;
}
void Device::StopActivityIndicator() { g_indicator = false; }
bool Device::IsActivityIndicatorShown() { return g_indicator; }
int Device::ActivityIndicatorStarts() { return g_indicatorStarts; }

void Device::SetFullScreen(bool on) {
  // Stored first, so a handler that asks IsFullScreen sees the new mode.
  g_fullScreen = on;
  if (g_fullScreenHandler) g_fullScreenHandler(on);
}
bool Device::IsFullScreen() { return g_fullScreen; }
void Device::SetFullScreenHandler(std::function<void(bool)> handler) { g_fullScreenHandler = std::move(handler); }

// Does not call the full-screen handler. The handlers, the opened addresses and the vibration
// counts stay as they are.
void Device::ResetLaunchState() {
  g_installed.reset();
  g_extras.clear();
  g_indicator = false;
  g_indicatorStarts = 0;
  g_fullScreen = false;
}

std::string SystemInfo::deviceUniqueIdentifier() { return StoredGuid(kDeviceIdKey); }

std::string SystemInfo::StoredGuid(const std::string& key) {
  KeyValueStore& store = Engine::Current().store();
  std::string id = store.GetString(key);
  // A stored value that is not of GUID form is replaced, and the new one is what later calls
  // return.
  if (IsGuid(id)) return id;
  id = NewGuidText();
  store.SetString(key, id);  // written through at once
  return id;
}

bool Application::OpenURL(const std::string& address) { return Device::OpenURL(address); }
std::string Application::identifier() { return build::kPackageId; }

}  // namespace ringfall::platform
