// The shape table (shapes.json): segment counts and fragment styles, by group.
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

// Returns the complete list of groups or nothing; one bad group refuses the table.
std::optional<std::vector<ShapeGroup>> ParseShapeTable(std::string_view text, std::string& error) {
  error.clear();
  TableReader r(error);
  auto doc = r.Document(text);
  const json* groups = doc ? r.Field(*doc, "groups", "the table") : nullptr;
  if (groups && !groups->is_array()) r.Fail("\"groups\" must be a list");
  std::vector<ShapeGroup> out;
  // A missing "groups" has already failed the reader, so the Ok test keeps the null pointer from
  // being used.
  for (size_t i = 0; r.Ok() && i < groups->size(); ++i) {
    const std::string where = "group " + std::to_string(i);
    const json& g = (*groups)[i];
    if (!g.is_object()) {
      r.Fail(where + " is not an object");
      break;
    }
    const json* segments = r.Field(g, "Segments", where);
    const json* prefixes = r.Field(g, "Prefixes", where);
    auto counts =
        segments ? r.Ints(*segments, 2, kMaxRingFragments, kMaxRingFragments, where + " Segments") : std::nullopt;
    auto names = prefixes ? r.Strings(*prefixes, where + " Prefixes") : std::nullopt;
    // No value means a reader has already recorded the reason. An empty list is still a value, so
    // it needs its own message below.
    if (!counts || !names) break;
    if (counts->empty() || names->empty()) r.Fail(where + " needs segment counts and prefixes");
    // The lower bound of 2 set above rules out a division by zero. 12 segments give pieces of 30
    // degrees, while 7 would leave 3 degrees over and are refused.
    for (int n : *counts)
      if (360 % n != 0) r.Fail(where + ": " + std::to_string(n) + " segments do not divide the ring's 360 degrees");
    for (const std::string& prefix : *names)
      if (!IsFragmentStyle(prefix)) r.Fail(where + ": no fragment style \"" + prefix + "\"");
    // A group that failed the checks is pushed too, but the result is then discarded below.
    out.push_back({*counts, *names});
  }
  if (!r.Ok()) return Refused<std::vector<ShapeGroup>>(error, "shapes");
  return out;
}

}  // namespace ringfall::content
