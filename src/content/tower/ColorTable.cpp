// The colour table (colors.json): the themes of the background and the tower.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "content/Tower.h"
#include "content/TowerMeshes.h"
#include "content/tower/TableReader.h"
#include "levelgen/Fragment.h"
#include "levelgen/Pattern.h"

namespace ringfall::content {

using namespace platform;
using detail::Refused;
using detail::TableReader;
using nlohmann::json;

// Both lists go through one reader, so the first failure stops the rest and `error` keeps that
// reason. The caller gets a complete table or nothing.
std::optional<ColorTable> ParseColorTable(std::string_view text, std::string& error) {
  error.clear();
  TableReader r(error);
  ColorTable t;
  auto doc = r.Document(text);
  auto pairs = [&](const char* key, std::vector<PairGradientColor>& out) {
    // The reader is Ok here only if the document was parsed, which is why testing it first guards
    // the dereference of `doc`.
    const json* list = r.Ok() ? r.Field(*doc, key, "the table") : nullptr;
    if (!list) return;
    if (!list->is_array() || list->empty()) {
      r.Fail(std::string("\"") + key + "\" must be a list of themes");
      return;
    }
    for (size_t i = 0; r.Ok() && i < list->size(); ++i) {
      const std::string where = std::string(key) + " " + std::to_string(i);
      const json& p = (*list)[i];
      if (!p.is_object()) {
        r.Fail(where + " is not an object");
        return;
      }
      const json* c1 = r.Field(p, "color1", where);
      // Each step runs only if the one before gave a value, so a set `b` proves that `a` and both
      // fields exist.
      const json* c2 = c1 ? r.Field(p, "color2", where) : nullptr;
      auto a = c2 ? r.ColorOf(*c1, where + " color1") : std::nullopt;
      auto b = a ? r.ColorOf(*c2, where + " color2") : std::nullopt;
      if (b) out.push_back({*a, *b});
    }
  };
  pairs("listBackgroundColor", t.listBackgroundColor);
  pairs("listStackColor", t.listStackColor);
  // Three backgrounds with two tower themes are refused, so an index valid in one list is valid in
  // the other.
  if (r.Ok() && t.listBackgroundColor.size() != t.listStackColor.size())
    r.Fail("the two lists must hold as many themes each");
  if (!r.Ok()) return Refused<ColorTable>(error, "colors");
  return t;
}

}  // namespace ringfall::content
