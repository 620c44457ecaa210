/*
 * Turns command-line options into a generated tower and prints it as text, or hands the options to
 * a caller-supplied painter. RunTowerView reads the arguments, then either calls the painter or
 * DescribeTower, which starts an engine with the wanted seed, builds the tower in it and formats
 * the result. Building works on the engine's current scene and on the global Config, so an engine
 * has to exist before BuildTower or BuildRegisteredTower is called. The latter also expects the
 * tower's templates to be registered already.
 */
#include "content/TowerView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>

#include "content/Tower.h"
#include "foundation/Config.h"
#include "foundation/Layers.h"
#include "levelgen/ColorManager.h"
#include "levelgen/GradientBackground.h"
#include "levelgen/Level.h"
#include "levelgen/LevelSelection.h"
#include "levelgen/ShapeManager.h"
#include "platform/core/Engine.h"
#include "platform/log/Debug.h"
#include "platform/render/Camera.h"

namespace ringfall {

using namespace platform;

namespace {

// The limits here are plain text: change them together with kMostLevel and the seed range in
// ReadTowerViewArgs.
const char* kUsage =
    "usage: ringfall tower --level N [--seed S] [--new-design] [--png FILE]\n"
    "  Prints the tower generated for level N: one line per ring from the top,\n"
    "  '.' for Glass and '#' for Obstacle in fragment order, then the shape and\n"
    "  the patterns used. With --png, draws the whole tower into FILE instead:\n"
    "  every ring from the ball's side and from behind, the patterns and thirds\n"
    "  marked and named. The same seed gives the same tower. N is from 1 to\n"
    "  1000000, S from 1 to 4294967295.\n";

// The highest level a tower is built for.
constexpr long long kMostLevel = 1000000;

// Accepts a whole decimal number within lo to hi and writes `out` only on success. "12x" fails
// because parsing stops at the x. A number too big for long long comes back from strtoll as the
// largest one, which the range check refuses as long as `hi` is lower.
bool ParseInt(std::string_view text, long long lo, long long hi, long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtoll needs a terminated string, which a string_view does not promise.
  std::string s(text);
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (*end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

BuiltTower BuildTower(const TowerViewOptions& options) {
  content::RegisterTower(Engine::Current().resources());
  return BuildRegisteredTower(options);
}

BuiltTower BuildRegisteredTower(const TowerViewOptions& options) {
  // Set before anything is picked; the setting is global and stays in force after this call.
  Config::Instance()->NewLevelDesign = options.newDesign;

  // The same steps, in the same order, as the start of a level in the game.
  GameObject* scene = CreateObject("Gameplay");
  auto* colors = CreateObject("ColorManager", scene->transform())->AddComponent<ColorManager>();
  content::ApplyColorThemes(*colors);
  GameObject* camObj = CreateObject("BackgroundCamera", scene->transform());
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographic = true;
  cam->cullingMask = Layers::BackgroundMask;
  cam->depth = -1.f;
  auto* background = camObj->AddComponent<GradientBackground>();
  // The colours do not show in the text, but this pick keeps its place ahead of the shape and the
  // level, as in the game.
  colors->RandomColor();
  PairGradientColor bg = colors->GetBgGradient();
  background->SetGradientColor(bg.color1, bg.color2);
  BuiltTower out;
  out.shape = ShapeManager::Instance()->RandomShape();
  LevelSelection selection = content::TowerPatterns();
  out.level = selection.RandomLevel(options.level, out.shape);
  // With no level the result still carries the shape, and `patterns` stays empty;
  // DescribeBuiltTower checks for this.
  if (!out.level) return out;
  out.level->transform()->SetParent(scene->transform(), false);
  out.level->Init();

  // Every third of the tower is filled up to its share of the ring count, so a
  // third ends where the rings so far reach the next share.
  const int third = std::max(1, LevelSelection::TotalLayers(options.level) / 3);
  // Counts rings from the top, from 0. With 100 rings in all, `third` is 33: a pattern starting at
  // row 32 is in section 0, at 33 in section 1, and at 99 the min keeps it in section 2 instead of
  // 3.
  int row = 0;
  for (Transform* child : out.level->transform()->Children()) {
    auto* p = child->gameObject()->GetComponent<Pattern>();
    if (!p) continue;
    PatternSpan span;
    span.name = child->gameObject()->name();
    span.kind = p->TypeName();
    span.firstRing = row;
    span.section = std::min(2, row / third);
    // Only direct children with a Layer count as rings. A pattern without any is still listed, and
    // the next one then starts at the same row.
    for (Transform* r : child->Children())
      if (r->gameObject()->GetComponent<Layer>()) ++span.rings;
    row += span.rings;
    out.patterns.push_back(span);
  }
  return out;
}

// The share of obstacles among all fragment slots, from 0 to 1. An empty slot counts in the total
// but not as an obstacle: one obstacle, one empty slot and two glass give 0.25. A level without
// fragments gives 0.
float ObstacleShare(const Level& level) {
  int all = 0, dark = 0;
  for (auto& ring : level.Layers)
    if (const Layer* l = ring.Get())
      for (auto& f : l->Fragments()) {
        ++all;
        dark += f && f->Type == FragmentType::Obstacle ? 1 : 0;
      }
  return all ? static_cast<float>(dark) / static_cast<float>(all) : 0.f;
}

// The text is complete before the local engine is destroyed, so no pointer into its scene outlives
// this call.
std::string DescribeTower(const TowerViewOptions& options) {
  EngineOptions eo;
  eo.seed = options.seed;
  eo.dataDir = std::filesystem::temp_directory_path() / "ringfall-tower-view";
  Engine engine(eo);
  return DescribeBuiltTower(BuildTower(options), options, engine.seed());
}

std::string DescribeBuiltTower(const BuiltTower& tower, const TowerViewOptions& options, uint32_t seed) {
  Level* level = tower.level;
  std::ostringstream out;
  if (!level) {
    out << "No tower: the level template is missing.\n";
    return out.str();
  }
  const Shape& shape = tower.shape;

  const int n = static_cast<int>(level->Layers.size());
  out << "Tower of level " << options.level << ", seed " << seed << ", " << (options.newDesign ? "new" : "old")
      << " level design\n";
  out << "Rings: " << n << "\n";
  out << "Shape: " << shape.SegmentCount << " segments, fragments";
  for (auto& f : shape.Fragments) out << ' ' << (f ? f->gameObject()->name() : std::string("(missing)"));
  out << "\n\nPatterns, top to bottom (rings counted from the top):\n";
  for (const PatternSpan& p : tower.patterns) {
    char line[160];
    // A first ring of 12 with 5 rings prints as 13-17. Without rings the same sum would give
    // 13-12, so such a pattern gets a dash.
    if (p.rings > 0)
      std::snprintf(line, sizeof line, "  %4d-%-4d %-18s %s\n", p.firstRing + 1, p.firstRing + p.rings, p.name.c_str(),
                    p.kind.c_str());
    else
      std::snprintf(line, sizeof line, "  %-9s %-18s %s (builds no rings)\n", "-", p.name.c_str(), p.kind.c_str());
    out << line;
  }
  out << "\nRings from the top ('.' Glass, '#' Obstacle, fragment 0 first):\n";
  // Layers holds the bottom ring first, so the walk runs backwards: of 40 rings, index 39 prints
  // as ring 1 and index 0 as ring 40.
  for (int i = n - 1; i >= 0; --i) {
    Layer* ring = level->Layers[static_cast<size_t>(i)].Get();
    char head[48];
    std::snprintf(head, sizeof head, "  %4d %-10s ", n - i, ring->gameObject()->name().c_str());
    out << head;
    for (auto& f : ring->Fragments()) out << (f && f->Type == FragmentType::Glass ? '.' : '#');
    out << '\n';
  }
  return out.str();
}

// Returns nothing in two cases, told apart by `help`: help was asked for, with `error` left
// untouched, or an argument was refused, with the reason in `error`. Arguments are read left to
// right and the first refusal or help request ends the reading. A repeated option keeps its last
// value.
std::optional<TowerViewOptions> ReadTowerViewArgs(const std::vector<std::string_view>& args, std::string& error,
                                                  bool& help) {
  TowerViewOptions o;
  bool haveLevel = false;
  help = false;
  size_t i = 0;
  if (i < args.size() && args[i] == "tower") ++i;
  auto refuse = [&](std::string why) {
    error = std::move(why);
    return std::nullopt;
  };
  for (; i < args.size(); ++i) {
    std::string_view a = args[i];
    long long v = 0;
    if (a == "--help" || a == "-h") {
      help = true;
      return std::nullopt;
    } else if (a == "--new-design") {
      o.newDesign = true;
    } else if (a != "--png" && a != "--level" && a != "--seed") {
      return refuse("unknown option '" + std::string(a) + "'");
    } else if (i + 1 >= args.size()) {
      // By here the option is known to take a value, so the branches below can share the one read
      // by `++i`.
      return refuse(std::string(a) + " needs a value");
    } else if (const std::string_view value = args[++i]; a == "--png") {
      if (value.empty()) return refuse("--png needs a file name");
      o.png = std::string(value);
    } else if (a == "--level") {
      if (!ParseInt(value, 1, kMostLevel, v))
        return refuse("--level takes a level from 1 to " + std::to_string(kMostLevel) + ", not '" + std::string(value) +
                      "'");
      o.level = static_cast<int>(v);
      haveLevel = true;
    } else {
      if (!ParseInt(value, 1, 0xFFFFFFFFll, v))
        return refuse("--seed takes a whole number from 1 to 4294967295, not '" + std::string(value) + "'");
      o.seed = static_cast<uint32_t>(v);
    }
  }
  if (!haveLevel) return refuse("--level is required: the level from 1 to " + std::to_string(kMostLevel));
  return o;
}

// Returns the exit code: 0 for success or help, 1 when the painter fails, 2 for bad arguments or a
// picture asked for without a painter.
int RunTowerView(int argc, char** argv, const TowerPainter& painter) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  std::string why;
  bool help = false;
  std::optional<TowerViewOptions> read = ReadTowerViewArgs(args, why, help);
  // Tested before `read`, which is empty for help as well.
  if (help) {
    std::cout << kUsage;
    return 0;
  }
  if (!read) {
    std::cerr << "ringfall tower: " << why << "\nRun 'ringfall tower --help' for its options.\n";
    return 2;
  }
  const TowerViewOptions& o = *read;
  if (o.png.empty()) {
    std::cout << DescribeTower(o);
    return 0;
  }
  // An empty painter matters only once a picture is wanted; the text output works without one.
  if (!painter) {
    std::cerr << "ringfall tower: this program draws no pictures; 'ringfall tower --png' does\n";
    return 2;
  }
  std::string error;
  if (!painter(o, error)) {
    std::cerr << "ringfall tower: no picture: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace ringfall
