#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "services/ServiceOptions.h"

namespace ringfall::app {

struct CommandLine {
  bool help = false;
  bool headless = false;
  int frames = -1;  // -1: until the player quits
  std::optional<uint32_t> seed;
  std::string dataDir;
  bool autoplay = false;
  int windowWidth = 540, windowHeight = 960;
  platform::SafeInsets safeInsets;  // --safe-area T,R,B,L
  float renderScale = 0.f;        // --render-scale: 0 adapts (auto), else the 3D scene's fixed scale
  std::string screenshot;         // write the last of --frames frames as a PNG here
  bool stats = false;             // measure drawing and print the figures at the end
  int levels = -1;                // with --autoplay: stop after this many levels won
  bool servicesAvailable = true;  // --services available|unavailable
  std::string remoteConfig;       // --remote-config URL|FILE (empty: the build setting)
  std::string analyticsUrl;       // --analytics-url URL (empty: the build setting)
  std::string record;             // write a replay of the run here
  std::string replay;             // play this replay back
  // --extra NAME=VALUE (repeatable): the launch extras a notification would carry.
  std::map<std::string, std::string> extras;
  // --installed-apps a,b: the package names that count as installed.
  std::optional<std::vector<std::string>> installedApps;
  // --ads ok|none|fail-load|fail-show: what the local ad network does.
  services::AdsBehaviour ads = services::AdsBehaviour::Ok;
};

// Hands the launch extras and the installed apps of the command line to the device.
void ApplyDeviceOptions(const CommandLine& cl);

// The services of a run as the command line sets them; what it leaves out comes
// from the build settings. Hand them to services::Configure before the boot scene.
services::ServiceOptions ServiceOptionsFor(const CommandLine& cl);

// Parses argv; on a bad option returns nothing and sets `error`.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
const char* Usage();

}  // namespace ringfall::app
