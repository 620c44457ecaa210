#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ringfall::app {

struct CommandLine {
  bool help = false;
  bool headless = false;
  int frames = -1;  // -1: until the player quits
  std::optional<uint32_t> seed;
  std::string dataDir;
  bool autoplay = false;
  int windowWidth = 540, windowHeight = 960;
  std::string screenshot;  // write the last of --frames frames as a PNG here
  bool stats = false;      // measure drawing and print the figures at the end
  int levels = -1;         // with --autoplay: stop after this many levels won
  std::string record;      // write a replay of the run here
  std::string replay;      // play this replay back
};

// Parses argv; on a bad option returns nothing and sets `error`.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
const char* Usage();

}  // namespace ringfall::app
