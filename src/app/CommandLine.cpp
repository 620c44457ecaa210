/*
 * Turns the program's arguments into a CommandLine and passes its settings on to the device and
 * the services. ParseCommandLine walks the arguments once, checks values as it meets them, and
 * after the walk refuses options that do not go together. The first mistake ends it with an empty
 * result and a message in `error`. ApplyDeviceOptions and ServiceOptionsFor then read the finished
 * CommandLine without changing it.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <filesystem>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/device/Device.h"
#include "platform/net/HttpRequest.h"
#include "platform/render/RenderScale.h"

namespace ringfall::app {

namespace {
// Reads the whole of `s` as a number of the type of `out`. from_chars skips no spaces, takes no
// plus sign and reports a number too big for T as an error, so 4294967296 is refused for a
// uint32_t. For unsigned types it takes no minus sign either, so "-1" cannot wrap round to a large
// seed.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // Both tests are needed: for "12x" from_chars reports no error and has already put 12 in `out`;
  // the pointer, stopped at the x, is what shows that text is left over. Callers must therefore
  // not use `out` after a false.
  return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

// The text repeats by hand what is decided elsewhere, such as the 540x960 window that CommandLine
// starts with, so a changed default or a new option has to be changed here too. The `tower` and
// `difficulty` commands are described here, but ParseCommandLine does not know these words and
// would answer "unknown option".
const char* Usage() {
  return "usage: ringfall [options]\n"
         "\n"
         "  --headless          run without a window, sound or touch\n"
         "  --frames N          stop after N frames (default: play until quit)\n"
         "  --seed S            seed of the game's random source (same seed, same game)\n"
         "  --data-dir D        folder for the save file and settings\n"
         "                      (default: $XDG_DATA_HOME/ringfall or ~/.local/share/ringfall)\n"
         "  --window WxH        size of the window (default 540x960); the picture fills it, the game\n"
         "                      stays portrait (a wide window shows it in a centred column)\n"
         "  --safe-area T,R,B,L the screen's edges (pixels from the top, right, bottom, left) that a\n"
         "                      phone's notch or rounded corners cover: buttons and text keep clear\n"
         "  --render-scale S    'auto' (default) or a number from 0.25 to 1: the fraction of the screen's\n"
         "                      pixels the 3D scene is drawn at (auto follows the frame time; the\n"
         "                      interface is always drawn at full size)\n"
         "  --screenshot F.png  draw --frames frames (default 120), write the last one to F.png and exit;\n"
         "                      works without a display (offscreen drawing)\n"
         "  --stats             time every frame: when the home screen showed, the longest frame after\n"
         "                      it and how many took over 16.7 ms; with a window or --screenshot also\n"
         "                      the median frame drawing time and draw calls\n"
         "  --autoplay          let the bot play (in the window, a demo)\n"
         "  --levels N          with --autoplay: stop after N levels won, then print a summary\n"
         "  --record F          write a replay of the run to F (the start, every frame's time and input)\n"
         "  --replay F          play the replay F back (in the window, or --headless at full speed),\n"
         "                      check the game against it; exit 1 when it differs, 2 when unreadable\n"
         "  --services S        'available' (default) or 'unavailable': how the service platform's\n"
         "                      dependency check answers (unavailable: no remote values, no analytics setup)\n"
         "  --remote-config R   an http(s) address or a local JSON file holding the remote tuning values\n"
         "                      (default: the build's RINGFALL_REMOTE_CONFIG_URL, none when empty)\n"
         "  --analytics-url U   upload the analytics events to this http(s) address by POST\n"
         "                      (default: the build's RINGFALL_ANALYTICS_URL; they stay in the data folder)\n"
         "  --extra NAME=VALUE  a launch extra, as a notification's intent carries it (repeatable;\n"
         "                      marketUrl=https://... opens that address once the game starts)\n"
         "  --installed-apps L  comma-separated package names that count as installed (default: the\n"
         "                      data folder's installed-apps.txt, one a line)\n"
         "  --ads A             what the local ad network does: 'ok' (default: videos and interstitials\n"
         "                      show), 'none' (nothing to show), 'fail-load' (rewarded videos fail to load,\n"
         "                      interstitials show), 'fail-show' (ads load but fail to show)\n"
         "  --help              show this text\n"
         "\n"
         "       ringfall tower --level N [--seed S] [--new-design] [--png F.png]\n"
         "                      print the tower of level N as text, or draw it, for designers\n"
         "       ringfall difficulty --levels A-B --seeds N --out DIR [...]\n"
         "                      the difficulty report (ringfall difficulty --help)\n";
}

// When an option is given twice the later value replaces the earlier one, except that --extra
// collects its entries by name. `error` is written just when the result is empty. --help sets a
// flag and parsing goes on, so a bad option after it still fails.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Fetches the word after the option and moves `i` onto it, so that the loop's own ++i steps
    // past it and it is not read as an option. The word is taken as it is, even with dashes in
    // front. The pointer leads into `args`, which outlives it; null means that `error` is set and
    // the caller has to return.
    auto value = [&](const char* name) -> const std::string* {
      if (i + 1 >= args.size()) {
        error = std::string(name) + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--window") {
      const std::string* v = value("--window");
      if (!v) return std::nullopt;
      if (!platform::ParseWindowSize(*v, cl.windowWidth, cl.windowHeight)) {
        error = "--window takes WIDTHxHEIGHT, for example 540x960, not '" + *v + "'";
        return std::nullopt;
      }
    } else if (a == "--safe-area") {
      const std::string* v = value("--safe-area");
      if (!v) return std::nullopt;
      if (!platform::ParseSafeInsets(*v, cl.safeInsets)) {
        error = "--safe-area takes TOP,RIGHT,BOTTOM,LEFT in pixels, for example 88,0,68,0, not '" + *v + "'";
        return std::nullopt;
      }
    } else if (a == "--render-scale") {
      const std::string* v = value("--render-scale");
      if (!v) return std::nullopt;
      auto scale = platform::ParseRenderScale(*v);
      if (!scale) {
        error = "--render-scale takes 'auto' or a number from 0.25 to 1, not '" + *v + "'";
        return std::nullopt;
      }
      cl.renderScale = *scale;
    } else if (a == "--screenshot") {
      const std::string* v = value("--screenshot");
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = "--screenshot needs a file name";
        return std::nullopt;
      }
      cl.screenshot = *v;
    } else if (a == "--stats") {
      cl.stats = true;
    } else if (a == "--autoplay") {
      cl.autoplay = true;
    } else if (a == "--levels") {
      const std::string* v = value("--levels");
      if (!v) return std::nullopt;
      // Zero and below are refused because -1 in `levels` stands for no limit, and the check after
      // the loop reads a value above 0 as a sign that the option was given.
      if (!ParseNumber(*v, cl.levels) || cl.levels < 1) {
        error = "--levels takes a number of levels, not '" + *v + "'";
        return std::nullopt;
      }
    } else if (a == "--record" || a == "--replay") {
      const std::string* v = value(a.c_str());
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = a + " needs a file name";
        return std::nullopt;
      }
      (a == "--record" ? cl.record : cl.replay) = *v;
    } else if (a == "--frames") {
      const std::string* v = value("--frames");
      if (!v) return std::nullopt;
      // 0 is a valid count, while a typed -1 is refused: that value is kept for playing until the
      // player quits.
      if (!ParseNumber(*v, cl.frames) || cl.frames < 0) {
        error = "--frames takes a number of frames, not '" + *v + "'";
        return std::nullopt;
      }
    } else if (a == "--seed") {
      const std::string* v = value("--seed");
      if (!v) return std::nullopt;
      // Parsed into a local first, so that `seed` is filled only by a good number. Being filled is
      // what counts later, since 0 is a seed too.
      uint32_t s = 0;
      if (!ParseNumber(*v, s)) {
        error = "--seed takes a whole number, not '" + *v + "'";
        return std::nullopt;
      }
      cl.seed = s;
    } else if (a == "--data-dir") {
      const std::string* v = value("--data-dir");
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = "--data-dir needs a folder";
        return std::nullopt;
      }
      cl.dataDir = *v;
    } else if (a == "--services") {
      const std::string* v = value("--services");
      if (!v) return std::nullopt;
      if (*v != "available" && *v != "unavailable") {
        error = "--services takes 'available' or 'unavailable', not '" + *v + "'";
        return std::nullopt;
      }
      cl.servicesAvailable = *v == "available";
    } else if (a == "--remote-config") {
      const std::string* v = value("--remote-config");
      if (!v) return std::nullopt;
      // With an error_code, is_regular_file returns false for a path it cannot examine instead of
      // throwing, so such a path ends in the message below.
      std::error_code ec;
      if (!platform::IsWebAddress(*v) && !std::filesystem::is_regular_file(*v, ec)) {
        error = "--remote-config takes an http(s) address or an existing file, not '" + *v + "'";
        return std::nullopt;
      }
      cl.remoteConfig = *v;
    } else if (a == "--analytics-url") {
      const std::string* v = value("--analytics-url");
      if (!v) return std::nullopt;
      if (!platform::IsWebAddress(*v)) {
        error = "--analytics-url takes an http or https address, not '" + *v + "'";
        return std::nullopt;
      }
      cl.analyticsUrl = *v;
    } else if (a == "--extra") {
      const std::string* v = value("--extra");
      if (!v) return std::nullopt;
      // The first equals sign splits the text, so the value may hold more of them: "a=b=c" gives
      // the name a and the value b=c. "a=" is taken with an empty value; "=b" has no name and is
      // refused.
      size_t eq = v->find('=');
      if (eq == std::string::npos || eq == 0) {
        error = "--extra takes NAME=VALUE, not '" + *v + "'";
        return std::nullopt;
      }
      cl.extras[v->substr(0, eq)] = v->substr(eq + 1);
    } else if (a == "--installed-apps") {
      const std::string* v = value("--installed-apps");
      if (!v) return std::nullopt;
      std::vector<std::string> names;
      size_t pos = 0;
      // Cuts the text at the commas and drops empty pieces. For "a,,b" `pos` goes 0, 2, 3 and then
      // 5: a is kept, the empty piece at 2 is dropped, b runs to the end, and 5 is past the size
      // of 4, which stops the loop.
      while (pos <= v->size()) {
        size_t comma = v->find(',', pos);
        if (comma == std::string::npos) comma = v->size();
        if (comma > pos) names.push_back(v->substr(pos, comma - pos));
        pos = comma + 1;
      }
      // An empty list is still a list: an empty value says that no app is installed, while leaving
      // the option out leaves installedApps without a value.
      cl.installedApps = std::move(names);
    } else if (a == "--ads") {
      const std::string* v = value("--ads");
      if (!v) return std::nullopt;
      if (!services::ParseAdsBehaviour(*v, cl.ads)) {
        error = "--ads takes 'ok', 'none', 'fail-load' or 'fail-show', not '" + *v + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  // The rules on combinations wait until the arguments are all read, so the order in which options
  // are typed makes no difference to them.
  if (!cl.screenshot.empty() && cl.headless) {
    error = "--screenshot draws, so it cannot be --headless";
    return std::nullopt;
  }
  // `cl.seed` asks here whether a seed was given, not whether it is nonzero, so --seed 0 is
  // refused beside --replay as well.
  if (!cl.replay.empty() && (!cl.record.empty() || cl.autoplay || !cl.screenshot.empty() || cl.seed)) {
    error = "--replay plays what the file holds: no --record, --autoplay, --screenshot or --seed with it";
    return std::nullopt;
  }
  if (!cl.record.empty() && !cl.screenshot.empty()) {
    error = "--record keeps a run to play again; a --screenshot run is not one";
    return std::nullopt;
  }
  if (cl.levels > 0 && !cl.autoplay) {
    error = "--levels needs --autoplay";
    return std::nullopt;
  }
  return cl;
}

// An installedApps without a value is handed on that way, not as an empty list, so the device can
// tell the two apart.
void ApplyDeviceOptions(const CommandLine& cl) {
  platform::Device::SetLaunchExtras(cl.extras);
  platform::Device::SetInstalledApps(cl.installedApps);
}

services::ServiceOptions ServiceOptionsFor(const CommandLine& cl) {
  services::ServiceOptions o;
  o.servicesAvailable = cl.servicesAvailable;
  // An empty string means that the option was not given. Skipping it keeps the value
  // ServiceOptions starts with, which an assignment would wipe out.
  if (!cl.remoteConfig.empty()) o.remoteConfig = cl.remoteConfig;
  if (!cl.analyticsUrl.empty()) o.analyticsUrl = cl.analyticsUrl;
  o.ads = cl.ads;
  return o;
}

}  // namespace ringfall::app
