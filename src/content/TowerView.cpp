#include "content/TowerView.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string_view>

#include "content/Tower.h"
#include "core/Config.h"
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

const char* kUsage =
    "usage: ringfall tower --level N [--seed S] [--new-design]\n"
    "  Prints the tower generated for level N: one line per ring from the top,\n"
    "  '.' for Glass and '#' for Obstacle in fragment order, then the shape and\n"
    "  the patterns used. The same seed gives the same tower.\n";

bool ParseInt(std::string_view text, long long lo, long long hi, long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::string s(text);
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (*end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

std::string PatternKind(const Pattern& p) { return p.TypeName(); }

}  // namespace

std::string DescribeTower(const TowerViewOptions& options) {
  EngineOptions eo;
  eo.seed = options.seed;
  eo.dataDir = std::filesystem::temp_directory_path() / "ringfall-tower-view";
  Engine engine(eo);
  content::RegisterTower(engine.resources());
  Config::Instance()->NewLevelDesign = options.newDesign;

  // The same steps, in the same order, as the start of a level in the game.
  GameObject* scene = CreateObject("Gameplay");
  auto* colors = CreateObject("ColorManager", scene->transform())->AddComponent<ColorManager>();
  content::ApplyColorThemes(*colors);
  GameObject* camObj = CreateObject("BackgroundCamera", scene->transform());
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographic = true;
  auto* background = camObj->AddComponent<GradientBackground>();
  colors->RandomColor();
  PairGradientColor bg = colors->GetBgGradient();
  background->SetGradientColor(bg.color1, bg.color2);
  Shape shape = ShapeManager::Instance()->RandomShape();
  LevelSelection selection = content::TowerPatterns();
  Level* level = selection.RandomLevel(options.level, shape);
  std::ostringstream out;
  if (!level) {
    out << "No tower: the level template is missing.\n";
    return out.str();
  }
  level->transform()->SetParent(scene->transform(), false);
  level->Init();

  const int n = static_cast<int>(level->Layers.size());
  out << "Tower of level " << options.level << ", seed " << engine.seed() << ", " << (options.newDesign ? "new" : "old")
      << " level design\n";
  out << "Rings: " << n << "\n";
  out << "Shape: " << shape.SegmentCount << " segments, fragments";
  for (auto& f : shape.Fragments) out << ' ' << (f ? f->gameObject()->name() : std::string("(missing)"));
  out << "\n\nPatterns, top to bottom (rings counted from the top):\n";
  int row = 1;
  for (Transform* child : level->transform()->Children()) {
    auto* p = child->gameObject()->GetComponent<Pattern>();
    if (!p) continue;
    int rings = 0;
    for (Transform* r : child->Children())
      if (r->gameObject()->GetComponent<Layer>()) ++rings;
    char line[160];
    if (rings > 0)
      std::snprintf(line, sizeof line, "  %4d-%-4d %-18s %s\n", row, row + rings - 1,
                    child->gameObject()->name().c_str(), PatternKind(*p).c_str());
    else
      std::snprintf(line, sizeof line, "  %-9s %-18s %s (builds no rings)\n", "-", child->gameObject()->name().c_str(),
                    PatternKind(*p).c_str());
    out << line;
    row += rings;
  }
  out << "\nRings from the top ('.' Glass, '#' Obstacle, fragment 0 first):\n";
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

int RunTowerView(int argc, char** argv) {
  TowerViewOptions o;
  bool haveLevel = false;
  int i = 1;
  if (i < argc && std::string_view(argv[i]) == "tower") ++i;
  for (; i < argc; ++i) {
    std::string_view a = argv[i];
    long long v = 0;
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--new-design") {
      o.newDesign = true;
    } else if (a == "--level" && i + 1 < argc && ParseInt(argv[i + 1], 1, 1000000, v)) {
      o.level = static_cast<int>(v);
      haveLevel = true;
      ++i;
    } else if (a == "--seed" && i + 1 < argc && ParseInt(argv[i + 1], 1, 0xFFFFFFFFll, v)) {
      o.seed = static_cast<uint32_t>(v);
      ++i;
    } else {
      std::cerr << "ringfall tower: bad argument '" << a << "'\n" << kUsage;
      return 2;
    }
  }
  if (!haveLevel) {
    std::cerr << "ringfall tower: --level is required\n" << kUsage;
    return 2;
  }
  std::cout << DescribeTower(o);
  return 0;
}

}  // namespace ringfall
