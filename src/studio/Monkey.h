#pragma once
// The random-touch soak of the whole shell:
//   ringfall monkey --minutes M --seed S [--ads ok|none|fail-load|fail-show|mixed]
//                   [--data-dir D] [--quiet]
// plays the game headless at a fixed frame time with random taps (mostly on
// buttons, on every screen, covered or not), holds, drags, back keys and app
// pauses, while the local ad network answers on time, late (past the game's
// time-out), not at all or with a failure, and its ads are closed early or played
// out ("mixed", the default, changes that every few seconds). Now and then it
// checks that "back, then a tap in the middle" leads back into play. After every
// frame it checks the shell's invariants and stops at the first one broken,
// with the seed, the frame and the command that plays the same run again.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/ServiceOptions.h"

namespace ringfall::platform {
class Engine;
}

namespace ringfall::studio {

struct MonkeyOptions {
  double minutes = 5.0;  // of game time
  uint32_t seed = 1;
  // Fixed for the whole run; none: mixed.
  std::optional<services::AdsBehaviour> ads;
  std::filesystem::path dataDir;  // empty: a scratch folder of the run's own
  bool quiet = false;             // the command prints only the first line of a clean run
  // Called at every launch with the game's content registered, before it boots:
  // a test adds to the game there (what a studio build adds, a planted fault).
  std::function<void(platform::Engine&)> prepare;
};

// The soak's command line after "monkey"; nothing, with `error` set, when an
// option or its value does not fit, and nothing with `help` set for --help.
std::optional<MonkeyOptions> ParseMonkeyArgs(const std::vector<std::string>& args, std::string& error, bool& help);
// The arguments after "monkey" that play the run of `options` again.
std::string MonkeyArgs(const MonkeyOptions& options);

struct MonkeyReport {
  bool clean = false;
  long frames = 0;        // frames soaked
  long brokenAt = -1;     // the frame of the first break
  std::string broken;     // what broke
  int launches = 0;       // the game started (again after its exit button)
  int probes = 0;         // "back, then a tap in the middle" checks that led back to play
  int longestProbe = 0;   // frames the slowest of them took to reach play
  // Frames spent on each state (screen, game state, shield, ad) and how often it was entered.
  std::map<std::string, long> frameCounts;
  std::map<std::string, int> entries;
  // What the ads did: the answers callers got, and what became of the ads shown.
  std::map<std::string, int> adOutcomes;
  int levelReached = 1;
};

MonkeyReport RunMonkey(const MonkeyOptions& options);
// The report as the command prints it.
std::string DescribeMonkey(const MonkeyOptions& options, const MonkeyReport& report);

// `ringfall monkey ...`; argv[1] is "monkey". Returns the exit status: 0 clean,
// 1 an invariant broke, 2 bad arguments.
int RunMonkeyCommand(int argc, char** argv);

}  // namespace ringfall::studio
