// The tower printer behind "ringfall tower": any level number, seed and design
// it accepts, and the towers the game builds for them, read and printed. Nothing
// may crash, leak or hang; every tower has the rings its level asks for, every
// ring fragments, and the print names every ring and pattern. The input is the
// level (4 bytes), the seed (4 bytes) and the design (1 byte); the arguments' own
// reader is fuzzed by command_line. Bytes past the ninth are not read.
//
// A tower is some 2,000 objects: built for every input it held the fuzzer to 30
// to 800 inputs a second. What the game builds depends on the level only through
// the rings it asks for and the patterns it has unlocked, and every level past
// the last of either change builds the same tower for a seed; so a tower is
// built once for each of those levels, each design and each of kSeeds seeds, on
// the first input that asks for it, and every input after that reads and prints
// it with its own level and seed. A seed past kSeeds is printed over the tower of
// the seed it matches modulo kSeeds (a seed up to kSeeds is its own tower).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "content/Tower.h"
#include "content/TowerView.h"
#include "levelgen/Layer.h"
#include "levelgen/Level.h"
#include "levelgen/LevelSelection.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/log/Debug.h"

namespace {

using namespace ringfall;

// Seeds built for each level and design: 30 levels x 2 designs x 8 seeds are
// 480 towers, about 1.3 GB with the sanitizers, built in the first half minute.
constexpr uint32_t kSeeds = 8;
// The highest level "ringfall tower" takes.
constexpr int kTopLevel = 1000000;

void Require(bool ok) {
  if (!ok) std::abort();
}

uint32_t Word(const uint8_t* data, size_t size, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at + i < size ? data[at + i] : 0) << (8 * i);
  return v;
}

platform::Engine& TheEngine() {
  static platform::Engine* engine = [] {
    platform::EngineOptions o;
    o.seed = 1;
    o.dataDir = std::filesystem::temp_directory_path() / "ringfall-fuzz-tower-view";
    auto* e = new platform::Engine(o);
    content::RegisterTower(e->resources());
    return e;
  }();
  return *engine;
}

// The first level from which every higher one builds the same tower as it for a
// seed: the ring count has stopped growing and every pattern is unlocked.
int LastDistinctLevel() {
  static const int last = [] {
    const int rings = LevelSelection::TotalLayers(kTopLevel);
    int level = 1;
    while (LevelSelection::TotalLayers(level) < rings) ++level;
    const LevelSelection selection = content::TowerPatterns();
    for (const auto* library :
         {&selection.patternData, &selection.patternDataTestShort, &selection.patternDataTestLong})
      for (const auto& p : *library)
        if (p.Get()) level = std::max(level, p.Get()->unlockLevel);
    if (const Pattern* blank = selection.blankPattern.Get()) level = std::max(level, blank->unlockLevel);
    return std::min(level, kTopLevel);
  }();
  return last;
}

// The towers built so far, by level, design and seed; they live for the whole run.
const BuiltTower& TowerFor(int level, bool newDesign, uint32_t seed) {
  static std::map<std::tuple<int, bool, uint32_t>, BuiltTower> towers;
  auto [at, fresh] = towers.try_emplace({level, newDesign, seed});
  if (fresh) {
    TowerViewOptions options;
    options.level = level;
    options.seed = seed;
    options.newDesign = newDesign;
    platform::Random::InitState(seed);
    at->second = BuildRegisteredTower(options);
    Require(at->second.level != nullptr);
  }
  return at->second;
}

// The line of `text` after the first line that starts with `head`, and its end.
size_t LineAfter(const std::string& text, const std::string& head) {
  const size_t at = text.find("\n" + head);
  Require(at != std::string::npos);
  const size_t end = text.find('\n', at + 1);
  Require(end != std::string::npos);
  return end + 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::Debug::SetConsoleLevel(platform::LogLevel::Error);
  TheEngine();
  LastDistinctLevel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TheEngine();
  TowerViewOptions options;
  // The ranges the printer's arguments accept.
  options.level = static_cast<int>(1 + Word(data, size, 0) % kTopLevel);
  options.seed = Word(data, size, 4);
  if (options.seed == 0) options.seed = 1;
  options.newDesign = size > 8 && (data[8] & 1);

  const int level = std::min(options.level, LastDistinctLevel());
  const int asked = LevelSelection::TotalLayers(options.level);
  Require(asked == LevelSelection::TotalLayers(level));
  const BuiltTower& built = TowerFor(level, options.newDesign, 1 + (options.seed - 1) % kSeeds);
  const Level& tower = *built.level;

  // The rings the level asks for at most, filled by the patterns top to bottom.
  const int rings = static_cast<int>(tower.Layers.size());
  Require(rings > 0 && rings <= asked);
  int patternRings = 0;
  for (const PatternSpan& p : built.patterns) {
    Require(p.firstRing == patternRings && p.rings >= 0 && p.section >= 0 && p.section <= 2);
    patternRings += p.rings;
  }
  Require(patternRings == rings);
  const float dark = ObstacleShare(tower);
  Require(dark >= 0.f && dark <= 1.f);

  // The print: the input's level and seed, the ring count, every pattern by name
  // and one line per ring from the top with one character per fragment.
  const std::string text = DescribeBuiltTower(built, options, options.seed);
  Require(text.rfind("Tower of level " + std::to_string(options.level) + ", seed " + std::to_string(options.seed) +
                         ", " + (options.newDesign ? "new" : "old") + " level design\n",
                     0) == 0);
  Require(text.find("\nRings: " + std::to_string(rings) + "\n") != std::string::npos);
  size_t at = LineAfter(text, "Patterns, top to bottom");
  for (const PatternSpan& p : built.patterns) {
    const size_t end = text.find('\n', at);
    Require(end != std::string::npos);
    Require(text.substr(at, end - at).find(" " + p.name + " ") != std::string::npos);
    at = end + 1;
  }
  at = LineAfter(text, "Rings from the top");
  for (int i = rings - 1; i >= 0; --i) {
    const Layer* ring = tower.Layers[static_cast<size_t>(i)].Get();
    Require(ring != nullptr && !ring->Fragments().empty());
    const size_t end = text.find('\n', at);
    Require(end != std::string::npos);
    const size_t fragments = ring->Fragments().size();
    Require(end - at > fragments && text.find_first_not_of(".#", end - fragments) == end &&
            text[end - fragments - 1] == ' ');
    Require(text.substr(at, end - at).find(" " + ring->gameObject()->name() + " ") != std::string::npos);
    at = end + 1;
  }
  Require(at == text.size());
  return 0;
}
