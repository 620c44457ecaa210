// The pattern table (patterns.json): the pattern templates, the custom layouts and
// the pattern libraries.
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

// The order matters: layouts are read first, then patterns, then the libraries, because each part
// refers by name to an earlier one. A wrong reference is reported here with its place in the table
// instead of surfacing when a template is built.
std::optional<PatternTable> ParsePatternTable(std::string_view text, std::string& error) {
  error.clear();
  TableReader r(error);
  PatternTable t;
  auto doc = r.Document(text);
  const json* layouts = doc ? r.Field(*doc, "layouts", "the table") : nullptr;
  const json* patterns = layouts ? r.Field(*doc, "patterns", "the table") : nullptr;
  // If either field is missing, the reader has already failed, so the Ok test below also guards
  // both pointers.
  if (patterns && (!layouts->is_object() || !patterns->is_object()))
    r.Fail("\"layouts\" and \"patterns\" must be objects");
  if (r.Ok()) {
    for (auto& [name, rings] : layouts->items()) {
      const std::string where = "layout \"" + name + "\"";
      if (!rings.is_array() || rings.empty() || rings.size() > static_cast<size_t>(kMaxLayoutRings)) {
        r.Fail(where + " must be a list of 1 to " + std::to_string(kMaxLayoutRings) + " rings");
        break;
      }
      CustomPatternLayer layout;
      // A bad ring ends this loop and leaves a shortened layout, which is still stored below; the
      // failed reader then makes the whole table be refused at the end. Ring entries are 0 or 1.
      for (size_t i = 0; r.Ok() && i < rings.size(); ++i)
        if (auto ring = r.Ints(rings[i], 0, 1, kMaxRingFragments, where + " ring " + std::to_string(i)))
          layout.layers.push_back({*ring});
      t.layouts.emplace(name, std::move(layout));
    }
  }
  if (r.Ok()) {
    // The JSON library keeps object keys sorted, so patterns arrive in name order, not in the
    // order of the file, and each name comes once.
    for (auto& item : patterns->items()) {
      // Plain references: clang 14 cannot capture structured bindings.
      const std::string& name = item.key();
      const json& def = item.value();
      const std::string where = "pattern \"" + name + "\"";
      if (!def.is_object()) {
        r.Fail(where + " is not an object");
        break;
      }
      PatternDefinition d;
      d.name = name;
      // A missing or wrong kind leaves the string empty, and the Ok test below keeps that first
      // message from being followed by a second complaint.
      if (const json* kind = r.Field(def, "kind", where)) d.kind = r.String(*kind, where + " kind").value_or("");
      if (r.Ok() && d.kind != "Blank" && d.kind != "XenKe" && d.kind != "ComboLane" && d.kind != "ObstacleLane" &&
          d.kind != "CustomLoop")
        r.Fail(where + ": no pattern kind \"" + d.kind + "\"");
      // An absent key gives no value and no error, while a present but wrong one fails the table.
      // Configure later reads "no value" as "keep the component's default", so the two cases must
      // stay apart.
      auto optionalInt = [&](const char* key, int lo, int hi) -> std::optional<int> {
        const json* v = r.Ok() ? r.Field(def, key, where, false) : nullptr;
        return v ? r.Int(*v, lo, hi, where + " " + key) : std::nullopt;
      };
      auto optionalBool = [&](const char* key) -> std::optional<bool> {
        const json* v = r.Ok() ? r.Field(def, key, where, false) : nullptr;
        return v ? r.Bool(*v, where + " " + key) : std::nullopt;
      };
      // Up to three entries from 0 to 2: [0, 2] passes, while [3] and an empty list are refused.
      // Leaving the key out is the way to keep the default.
      if (const json* v = r.Ok() ? r.Field(def, "availableSection", where, false) : nullptr) {
        d.availableSection = r.Ints(*v, 0, 2, 3, where + " availableSection");
        if (d.availableSection && d.availableSection->empty()) r.Fail(where + " availableSection names no third");
      }
      d.unlockLevel = optionalInt("unlockLevel", 0, std::numeric_limits<int>::max());
      d.minLength = optionalInt("minLength", 1, kMaxBlockRings);
      d.maxLength = optionalInt("maxLength", 1, kMaxBlockRings);
      d.numberLane = optionalInt("numberLane", 0, kMaxRingFragments);
      // This and the next value are signed, so their ranges run equally far below and above zero.
      d.sameRotLayer = optionalInt("sameRotLayer", -kMaxBlockRings, kMaxBlockRings);
      d.deviationRot = optionalInt("deviationRot", -kMaxRingFragments, kMaxRingFragments);
      d.isInterleaved = optionalBool("isInterleaved");
      d.additionalGlass = optionalBool("additionalGlass");
      if (const json* v = r.Ok() ? r.Field(def, "deviationType", where, false) : nullptr) {
        if (!v->is_string() || (*v != "Normal" && *v != "Zikzak"))
          r.Fail(where + " deviationType must be \"Normal\" or \"Zikzak\"");
        // This also runs after the failure above; comparing a value that is not a string with text
        // just gives false.
        d.zikzak = *v == "Zikzak";
      }
      if (const json* v = r.Ok() ? r.Field(def, "layout", where, false) : nullptr) {
        d.layout = r.String(*v, where + " layout").value_or("");
        // Works only because the layouts were collected before this loop.
        if (r.Ok() && !t.layouts.count(d.layout)) r.Fail(where + ": no layout \"" + d.layout + "\"");
      }
      // Checked only when both are given: 4 and 4 pass, 5 and 4 do not.
      if (r.Ok() && d.minLength && d.maxLength && *d.minLength > *d.maxLength)
        r.Fail(where + ": minLength is above maxLength");
      // Leaves before the push, so the list holds only patterns that passed their checks.
      if (!r.Ok()) break;
      t.patterns.push_back(std::move(d));
    }
  }
  // Reads one library and checks that its names are known patterns. An empty list passes, and a
  // name listed twice stays twice, in the order written. After an earlier failure it returns an
  // empty list without touching `doc`.
  auto names = [&](const char* key) {
    std::vector<std::string> out;
    const json* v = r.Ok() ? r.Field(*doc, key, "the table") : nullptr;
    if (!v) return out;
    out = r.Strings(*v, key).value_or(std::vector<std::string>{});
    for (const std::string& n : out)
      if (r.Ok() &&
          std::none_of(t.patterns.begin(), t.patterns.end(), [&](const PatternDefinition& p) { return p.name == n; }))
        r.Fail(std::string(key) + ": no pattern \"" + n + "\"");
    return out;
  };
  t.patternData = names("patternData");
  t.patternDataTestShort = names("patternDataTestShort");
  t.patternDataTestLong = names("patternDataTestLong");
  // Unlike a pattern's optional fields, this key is required, and its pattern must be defined
  // above.
  if (const json* v = r.Ok() ? r.Field(*doc, "blankPattern", "the table") : nullptr) {
    t.blankPattern = r.String(*v, "blankPattern").value_or("");
    if (r.Ok() && std::none_of(t.patterns.begin(), t.patterns.end(),
                               [&](const PatternDefinition& p) { return p.name == t.blankPattern; }))
      r.Fail("blankPattern: no pattern \"" + t.blankPattern + "\"");
  }
  if (!r.Ok()) return Refused<PatternTable>(error, "patterns");
  return t;
}

}  // namespace ringfall::content
