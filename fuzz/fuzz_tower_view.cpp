// The tower printer behind "ringfall tower": any level number, seed and design
// it accepts, built with the same steps as a level of the game and printed.
// Nothing may crash, leak or hang; every tower has rings, every ring fragments,
// and the print names them all. The input is the level (4 bytes), the seed (4
// bytes) and the design (1 byte); the arguments' own reader is fuzzed by
// command_line. One engine serves the whole run, its tower tables registered
// once, and each tower is destroyed after it is printed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "content/Tower.h"
#include "content/TowerView.h"
#include "levelgen/Layer.h"
#include "levelgen/Level.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/log/Debug.h"

namespace {

using namespace ringfall;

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::Debug::SetConsoleLevel(platform::LogLevel::Error);
  TheEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16) return 0;
  platform::Engine& engine = TheEngine();
  TowerViewOptions options;
  // The ranges the printer's arguments accept.
  options.level = static_cast<int>(1 + Word(data, size, 0) % 1000000);
  options.seed = Word(data, size, 4);
  if (options.seed == 0) options.seed = 1;
  options.newDesign = size > 8 && (data[8] & 1);
  platform::Random::InitState(options.seed);
  BuiltTower tower = BuildRegisteredTower(options);
  Require(tower.level != nullptr);
  const int rings = static_cast<int>(tower.level->Layers.size());
  Require(rings > 0);
  for (const auto& ring : tower.level->Layers) Require(ring && !ring->Fragments().empty());
  const std::string text = DescribeBuiltTower(tower, options, options.seed);
  Require(text.find("Rings: " + std::to_string(rings) + "\n") != std::string::npos);
  // The tower's scene root, and with it everything built for this input.
  platform::Transform* root = tower.level->transform()->parent();
  Require(root != nullptr);
  platform::Destroy(root->gameObject());
  engine.Tick();
  return 0;
}
