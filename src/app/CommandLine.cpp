/*
 * Turns the program's arguments into a CommandLine and builds the help text, both from one table,
 * so an option added to kOptions is parsed and listed without further code. ParseCommandLine looks
 * up an argument with FindOption, takes the following argument when the table names a value, and
 * lets the entry's setter check it and write the result. Once the arguments are used up,
 * CheckCombination refuses options that clash. Failures travel as false plus a message in `error`,
 * and end the parse with nothing returned. The last two functions pass the finished settings on to
 * the device and to the services.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/device/Device.h"
#include "platform/net/HttpRequest.h"
#include "platform/render/RenderScale.h"

namespace ringfall::app {

namespace {

// Accepts `s` only when the whole of it is a number that fits T. from_chars skips no spaces and
// takes no plus sign, and reads a minus only for signed types, so "-1" fails for the unsigned seed
// but parses for an int.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The first test catches empty, non-numeric and overflowing text; the second catches leftovers,
  // such as "12abc", where reading stops at the 'a'.
  return ec == std::errc() && p == s.data() + s.size();
}

// Sets `error` to "<takes>, not '<value>'" and answers false.
bool Refuse(std::string& error, const char* takes, const std::string& value) {
  error = std::string(takes) + ", not '" + value + "'";
  return false;
}
// For messages that are already complete, where there is no value worth quoting: an empty
// argument, or two options that clash. Like the overload above it answers false, so a setter can
// return the call directly or put it after `||`.
bool Refuse(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// Sets `out` to the file name `v` given to `option`; an empty one does not fit.
bool SetFileName(const char* option, const std::string& v, std::string& out, std::string& error) {
  if (v.empty()) return Refuse(error, std::string(option) + " needs a file name");
  out = v;
  return true;
}

// The member pointer is a template argument, not a captured value, so each flag gets a plain
// function that fits Option::set. The unnamed parameters are there only to match that signature.
template <bool CommandLine::*flag>
bool SetFlag(const std::string&, CommandLine& cl, std::string&) {
  cl.*flag = true;
  return true;
}

// One option: its name, the name of its value in the help (none: the option is
// a flag and takes no value), its help (none: it is not listed), and what it
// sets. Its help's first line follows the name; the others go under that one.
// `set` is handed the value (an empty one for a flag) and answers false, with
// `error` set, when the value does not fit.
struct Option {
  const char* name;
  // This pointer alone decides whether ParseCommandLine consumes the next argument, so it must be
  // null for flags and set for options that read a value.
  const char* value;
  const char* help;
  // A plain function pointer, so the lambdas in the table must not capture anything; the settings
  // reach them through `cl`.
  bool (*set)(const std::string& value, CommandLine& cl, std::string& error);
};

// In the order the help lists them.
const Option kOptions[] = {
    {"--headless", nullptr, "run without a window, sound or touch", SetFlag<&CommandLine::headless>},
    {"--frames", "N", "stop after N frames (default: play until quit)",
     [](const std::string& v, CommandLine& cl, std::string& error) {
       // The number lands in `cl` before its range is checked: "-5" is stored and then refused.
       // That does no harm, because a refusal makes ParseCommandLine drop the whole `cl`. The
       // default of -1, meaning no limit, therefore cannot be typed.
       return (ParseNumber(v, cl.frames) && cl.frames >= 0) ||
              Refuse(error, "--frames takes a whole number of frames, 0 or more", v);
     }},
    {"--seed", "S", "seed of the game's random source (same seed, same game)",
     [](const std::string& v, CommandLine& cl, std::string& error) {
       uint32_t s = 0;
       if (!ParseNumber(v, s)) return Refuse(error, "--seed takes a whole number from 0 to 4294967295", v);
       // Assigned only after a good parse, so the optional also records that a seed was given;
       // CheckCombination relies on that, and a seed of 0 counts as given.
       cl.seed = s;
       return true;
     }},
    {"--data-dir", "D",
     "folder for the save file and settings\n"
     "(default: $XDG_DATA_HOME/ringfall or ~/.local/share/ringfall)",
     [](const std::string& v, CommandLine& cl, std::string& error) {
       if (v.empty()) return Refuse(error, "--data-dir needs a folder");
       cl.dataDir = v;
       return true;
     }},
    {"--window", "WxH",
     "size of the window (default 540x960); the picture fills it, the game\n"
     "stays portrait (a wide window shows it in a centred column)",
     [](const std::string& v, CommandLine& cl, std::string& error) {
       // Static, so the message is put together once, on the first use of the option, with the
       // limits taken from the platform's constants.
       static const std::string takes = "--window takes WIDTHxHEIGHT, each from " +
                                        std::to_string(platform::kFewestWindowPixels) + " to " +
                                        std::to_string(platform::kMostWindowPixels) + " pixels, for example 540x960";
       return platform::ParseWindowSize(v, cl.windowWidth, cl.windowHeight) || Refuse(error, takes.c_str(), v);
     }},
    {"--safe-area", "T,R,B,L",
     "the screen's edges (pixels from the top, right, bottom, left) that a\n"
     "phone's notch or rounded corners cover: buttons and text keep clear",
     [](const std::string& v, CommandLine& cl, std::string& error) {
       static const std::string takes = "--safe-area takes TOP,RIGHT,BOTTOM,LEFT, each from 0 to " +
                                        std::to_string(platform::kMostSafeInsetPixels) +
                                        " pixels, for example 88,0,68,0";
       return platform::ParseSafeInsets(v, cl.safeInsets) || Refuse(error, takes.c_str(), v);
     }},
    {"--render-scale", "S",
     "'auto' (default) or a number from 0.25 to 1: the fraction of the screen's\n"
     "pixels the 3D scene is drawn at (auto follows the frame time; the\n"
     "interface is always drawn at full size)",
     [](const std::string& v, CommandLine& cl, std::string& error) {
       auto scale = platform::ParseRenderScale(v);
       if (!scale) return Refuse(error, "--render-scale takes 'auto' or a number from 0.25 to 1", v);
       cl.renderScale = *scale;
       return true;
     }},
    {"--screenshot", "F.png",
     "draw --frames frames (default 120), write the last one to F.png and exit;\n"
     "works without a display (offscreen drawing)",
     [](const std::string& v, CommandLine& cl, std::string& error) {
       return SetFileName("--screenshot", v, cl.screenshot, error);
     }},
    {"--stats", nullptr,
     "time every frame: when the home screen showed, the longest frame after\n"
     "it and how many took over 16.7 ms; with a window or --screenshot also\n"
     "the median frame drawing time and draw calls",
     SetFlag<&CommandLine::stats>},
    {"--autoplay", nullptr, "let the bot play (in the window, a demo)", SetFlag<&CommandLine::autoplay>},
    {"--levels", "N", "with --autoplay: stop after N levels won, then print a summary",
     [](const std::string& v, CommandLine& cl, std::string& error) {
       return (ParseNumber(v, cl.levels) && cl.levels >= 1) ||
              Refuse(error, "--levels takes a whole number of levels, 1 or more", v);
     }},
    {"--record", "F", "write a replay of the run to F (the start, every frame's time and input)",
     [](const std::string& v, CommandLine& cl, std::string& error) {
       return SetFileName("--record", v, cl.record, error);
     }},
    {"--replay", "F",
     "play the replay F back (in the window, or --headless at full speed),\n"
     "check the game against it; exit 1 when it differs, 2 when unreadable",
     [](const std::string& v, CommandLine& cl, std::string& error) {
       return SetFileName("--replay", v, cl.replay, error);
     }},
    {"--services", "S",
     "'available' (default) or 'unavailable': how the service platform's\n"
     "dependency check answers (unavailable: no remote values, no analytics setup)",
     [](const std::string& v, CommandLine& cl, std::string& error) {
       if (v != "available" && v != "unavailable")
         return Refuse(error, "--services takes 'available' or 'unavailable'", v);
       cl.servicesAvailable = v == "available";
       return true;
     }},
    {"--remote-config", "R",
     "an http(s) address or a local JSON file holding the remote tuning values\n"
     "(default: the build's RINGFALL_REMOTE_CONFIG_URL, none when empty)",
     [](const std::string& v, CommandLine& cl, std::string& error) {
       std::error_code ec;
       // The error_code overload reports a failed lookup as false instead of throwing, so an
       // unreadable path is refused like a missing one. The file has to exist already while the
       // arguments are parsed.
       if (!platform::IsWebAddress(v) && !std::filesystem::is_regular_file(v, ec))
         return Refuse(error, "--remote-config takes an http(s) address or an existing file", v);
       cl.remoteConfig = v;
       return true;
     }},
    {"--analytics-url", "U",
     "upload the analytics events to this http(s) address by POST\n"
     "(default: the build's RINGFALL_ANALYTICS_URL; they stay in the data folder)",
     [](const std::string& v, CommandLine& cl, std::string& error) {
       if (!platform::IsWebAddress(v)) return Refuse(error, "--analytics-url takes an http or https address", v);
       cl.analyticsUrl = v;
       return true;
     }},
    {"--extra", "NAME=VALUE",
     "a launch extra, as a notification's intent carries it (repeatable;\n"
     "marketUrl=https://... opens that address once the game starts)",
     [](const std::string& v, CommandLine& cl, std::string& error) {
       // Splits at the first '=', so the value may hold more of them: "a=b=c" gives the name "a"
       // and the value "b=c".
       size_t eq = v.find('=');
       if (eq == std::string::npos || eq == 0) return Refuse(error, "--extra takes NAME=VALUE", v);
       // An empty value is allowed, and repeating a name replaces its earlier value.
       cl.extras[v.substr(0, eq)] = v.substr(eq + 1);
       return true;
     }},
    {"--installed-apps", "L",
     "comma-separated package names that count as installed (default: the\n"
     "data folder's installed-apps.txt, one a line)",
     [](const std::string& v, CommandLine& cl, std::string&) {
       std::vector<std::string> names;
       size_t pos = 0;
       // Runs up to and including pos == size, so an empty text still ends cleanly. For "a,,b":
       // pos 0 finds the comma at 1 and adds "a", pos 2 finds one at 2 and adds nothing, pos 3
       // finds none, takes the end at 4 and adds "b", and pos 5 stops the loop.
       while (pos <= v.size()) {
         size_t comma = v.find(',', pos);
         if (comma == std::string::npos) comma = v.size();
         if (comma > pos) names.push_back(v.substr(pos, comma - pos));
         pos = comma + 1;
       }
       // Replaces the list of an earlier --installed-apps instead of adding to it. An empty value
       // sets an empty list, which differs from leaving the option out, where the optional stays
       // unset.
       cl.installedApps = std::move(names);
       return true;
     }},
    {"--ads", "A",
     "what the local ad network does: 'ok' (default: videos and interstitials\n"
     "show), 'none' (nothing to show), 'fail-load' (rewarded videos fail to load,\n"
     "interstitials show), 'fail-show' (ads load but fail to show)",
     [](const std::string& v, CommandLine& cl, std::string& error) {
       return services::ParseAdsBehaviour(v, cl.ads) ||
              Refuse(error, "--ads takes 'ok', 'none', 'fail-load' or 'fail-show'", v);
     }},
    {"--help", nullptr, "show this text", SetFlag<&CommandLine::help>},
    {"-h", nullptr, nullptr, SetFlag<&CommandLine::help>},
};

// The column every option's help starts in, after its name.
constexpr size_t kHelpColumn = 22;

// The columns here are spaced by hand, so a change to kHelpColumn does not move these lines.
const char* const kOtherCommands =
    "       ringfall tower --level N [--seed S] [--new-design] [--png F.png]\n"
    "                      print the tower of level N as text, or draw it, for designers\n"
    "                      (ringfall tower --help)\n"
    "       ringfall difficulty --levels A-B --seeds N --out DIR [...]\n"
    "                      the difficulty report (ringfall difficulty --help)\n"
    "       ringfall monkey [--minutes M] [--seed S] [--ads A] [...]\n"
    "                      the random-touch soak of every screen, headless\n"
    "                      (ringfall monkey --help)\n";

// Matches the whole name only, so "--frames=10" is not found; the value has to be an argument of
// its own. The pointer leads into the static table and stays valid for the whole run.
const Option* FindOption(const std::string& name) {
  for (const Option& o : kOptions)
    if (name == o.name) return &o;
  return nullptr;
}

// The options that do not go together.
bool CheckCombination(const CommandLine& cl, std::string& error) {
  // Runs after the last option is read, so the order in which clashing options were typed makes no
  // difference.
  if (!cl.screenshot.empty() && cl.headless) return Refuse(error, "--screenshot draws, so it cannot be --headless");
  if (!cl.replay.empty() && (!cl.record.empty() || cl.autoplay || !cl.screenshot.empty() || cl.seed))
    return Refuse(error, "--replay plays what the file holds: no --record, --autoplay, --screenshot or --seed with it");
  if (!cl.record.empty() && !cl.screenshot.empty())
    return Refuse(error, "--record keeps a run to play again; a --screenshot run is not one");
  // The default is -1 and the setter takes nothing below 1, so a positive count means that
  // --levels was given.
  if (cl.levels > 0 && !cl.autoplay) return Refuse(error, "--levels needs --autoplay");
  return true;
}

}  // namespace

// Builds the text on the first call and keeps it in a static, which is why the returned pointer
// stays valid afterwards.
const char* Usage() {
  static const std::string text = [] {
    std::string t = "usage: ringfall [options]\n\n";
    for (const Option& o : kOptions) {
      if (!o.help) continue;
      std::string name = "  " + std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
      // Pads with spaces to the help column: "  --frames N" has 12 characters and grows to 22. A
      // name too long for the column still gets one space before its help.
      name.resize(std::max(name.size() + 1, kHelpColumn), ' ');
      t += name;
      for (const char* line = o.help;;) {
        const char* end = std::strchr(line, '\n');
        if (!end) {
          t.append(line).append("\n");
          break;
        }
        // A further help line follows, so the break is written together with the indent that puts
        // that line under the first one.
        t.append(line, end).append("\n").append(kHelpColumn, ' ');
        line = end + 1;
      }
    }
    return t + "\n" + kOtherCommands;
  }();
  return text.c_str();
}

// Expects the arguments without the program's name, since args[0] is already looked up as an
// option. Stops at the first problem, and for a repeated option with a single value the last one
// wins.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    const Option* o = FindOption(args[i]);
    if (!o) {
      error = "unknown option '" + args[i] + "'";
      return std::nullopt;
    }
    std::string value;
    if (o->value) {
      if (i + 1 >= args.size()) {
        error = args[i] + " needs a value";
        return std::nullopt;
      }
      // Steps over the value so that the loop does not read it as an option. It is taken whatever
      // it looks like, which lets "--frames -5" reach the setter's own range message.
      value = args[++i];
    }
    if (!o->set(value, cl, error)) return std::nullopt;
  }
  if (!CheckCombination(cl, error)) return std::nullopt;
  return cl;
}

void ApplyDeviceOptions(const CommandLine& cl) {
  platform::Device::SetLaunchExtras(cl.extras);
  platform::Device::SetInstalledApps(cl.installedApps);
}

// The two texts are copied only when they are not empty, so that otherwise the values a fresh
// ServiceOptions starts with stand. The other two settings have real defaults in CommandLine and
// are copied unconditionally.
services::ServiceOptions ServiceOptionsFor(const CommandLine& cl) {
  services::ServiceOptions o;
  o.servicesAvailable = cl.servicesAvailable;
  if (!cl.remoteConfig.empty()) o.remoteConfig = cl.remoteConfig;
  if (!cl.analyticsUrl.empty()) o.analyticsUrl = cl.analyticsUrl;
  o.ads = cl.ads;
  return o;
}

}  // namespace ringfall::app
