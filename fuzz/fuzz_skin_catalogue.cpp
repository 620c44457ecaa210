// Feeds arbitrary text to the skin table reader (assets/skins.json) and builds the
// ball of every skin it accepts. Nothing may crash, leak or hang; an accepted table
// holds well-formed entries: unique ids, colours in range, a pattern count the ball
// models can draw.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "content/SkinCatalogue.h"
#include "content/SkinModels.h"
#include "platform/render/Mesh.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

bool InRange(const ringfall::platform::Color& c) {
  auto unit = [](float v) { return v >= 0.f && v <= 1.f; };
  return unit(c.r) && unit(c.g) && unit(c.b) && unit(c.a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto table = ringfall::content::ParseSkinTable(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!table) {
    Require(!error.empty());
    return 0;
  }
  std::set<std::string> ids;
  for (const ringfall::content::SkinEntry& e : *table) {
    Require(!e.skin.id.empty());
    Require(ids.insert(e.skin.id).second);
    Require(InRange(e.look.base) && InRange(e.look.accent) && InRange(e.look.face));
    Require(e.look.gloss >= 0.f && e.look.gloss <= 1.f && e.look.glow >= 0.f && e.look.glow <= 1.f);
    Require(e.look.count >= 0 && e.look.count <= ringfall::content::kMaxPatternCount);
    // A coarse sphere keeps each run short; the facets pattern sets its own size.
    auto mesh = ringfall::content::BuildBallMesh(e.look, 6, 8);
    Require(mesh && mesh->vertexCount() > 0);
  }
  return 0;
}
