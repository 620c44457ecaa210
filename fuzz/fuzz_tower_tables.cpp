// Feeds arbitrary text to the readers of the tower tables: the first byte picks the
// table (shapes.json, patterns.json, colors.json), the rest is its text. Nothing may
// crash, leak or hang; a table that is read holds only what the level builder can
// use, and the shapes it offers expand into a catalogue and build their meshes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "content/Tower.h"
#include "content/TowerMeshes.h"
#include "levelgen/ShapeManager.h"
#include "platform/render/Mesh.h"

namespace {

using namespace ringfall;

void Require(bool ok) {
  if (!ok) std::abort();
}

bool Unit(const platform::Color& c) {
  auto in = [](float v) { return v >= 0.f && v <= 1.f; };
  return in(c.r) && in(c.g) && in(c.b) && in(c.a);
}

void Shapes(std::string_view text) {
  std::string error;
  auto groups = content::ParseShapeTable(text, error);
  Require(groups.has_value() == error.empty());
  if (!groups) return;
  std::vector<ShapeDescription> catalogue;
  for (const ShapeGroup& g : *groups) {
    Require(!g.Segments.empty() && !g.Prefixes.empty());
    const size_t before = catalogue.size();
    ShapeManager::Expand(g, catalogue);
    Require(catalogue.size() > before);
  }
  for (const ShapeDescription& d : catalogue) {
    Require(d.SegmentCount >= 2 && 360 % d.SegmentCount == 0);
    Require(d.Prefixes && !d.Prefixes->empty() && d.Prefixes->size() <= 2);
  }
  // The fragment of the first few shapes, as the level builder makes them.
  for (size_t i = 0; i < std::min<size_t>(catalogue.size(), 3); ++i) {
    auto mesh = content::MakeFragmentMesh(catalogue[i].Prefixes->front(), catalogue[i].SegmentCount);
    Require(mesh && mesh->vertexCount() > 0);
  }
}

void Patterns(std::string_view text) {
  std::string error;
  auto t = content::ParsePatternTable(text, error);
  Require(t.has_value() == error.empty());
  if (!t) return;
  auto named = [&](const std::string& n) {
    return std::any_of(t->patterns.begin(), t->patterns.end(),
                       [&](const content::PatternDefinition& p) { return p.name == n; });
  };
  for (const content::PatternDefinition& p : t->patterns) {
    Require(!p.name.empty() && !p.kind.empty());
    Require(!p.minLength || (*p.minLength >= 1 && *p.minLength <= content::kMaxBlockRings));
    Require(!p.maxLength || (*p.maxLength >= 1 && *p.maxLength <= content::kMaxBlockRings));
    Require(!p.deviationRot || std::abs(*p.deviationRot) <= content::kMaxRingFragments);
    if (p.availableSection)
      for (int s : *p.availableSection) Require(s >= 0 && s <= 2);
    Require(p.layout.empty() || t->layouts.count(p.layout) == 1);
  }
  for (const auto& [name, layout] : t->layouts) {
    Require(!layout.layers.empty());
    for (const CustomLayer& ring : layout.layers)
      for (int f : ring.fragments) Require(f == 0 || f == 1);
  }
  for (const auto* list : {&t->patternData, &t->patternDataTestShort, &t->patternDataTestLong})
    for (const std::string& n : *list) Require(named(n));
  Require(named(t->blankPattern));
}

void Colors(std::string_view text) {
  std::string error;
  auto t = content::ParseColorTable(text, error);
  Require(t.has_value() == error.empty());
  if (!t) return;
  Require(!t->listBackgroundColor.empty() && t->listBackgroundColor.size() == t->listStackColor.size());
  for (const auto* list : {&t->listBackgroundColor, &t->listStackColor})
    for (const PairGradientColor& p : *list) Require(Unit(p.color1) && Unit(p.color2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      Shapes(text);
      break;
    case 1:
      Patterns(text);
      break;
    default:
      Colors(text);
      break;
  }
  return 0;
}
