/*
 * Builds a tower's resources from three JSON tables and a few fixed materials. Each parser checks
 * its whole table through TableReader and gives back a complete result or a reason; Parse merges
 * the results, and Data keeps them for the rest of the process, so an edited table shows only
 * after a restart. RegisterTower turns them into mesh factories and templates whose lambdas run
 * later and find their parts by resource path. TowerPatterns loads those templates, so
 * RegisterTower must run before it, while ApplyColorThemes needs only the tables.
 */
#include "content/Tower.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "content/TowerMeshes.h"
#include "core/Fragment.h"
#include "core/Layer.h"
#include "core/Layers.h"
#include "levelgen/Level.h"
#include "levelgen/Pattern.h"
#include "platform/io/AssetsFolder.h"
#include "platform/io/Files.h"
#include "platform/log/Debug.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

namespace ringfall::content {

using namespace platform;
using nlohmann::json;

namespace {

// Everything the tables say, for the template builders.
struct Parsed {
  TowerTables tables;
  // Full definitions by name, for the pattern templates; tables.patterns keeps just the name and
  // kind of each.
  std::map<std::string, PatternDefinition> patterns;
  std::map<std::string, std::shared_ptr<const CustomPatternLayer>> layouts;
};

// A reader of one table: the first thing found wrong is kept, with where it was.
class TableReader {
 public:
  // The reader borrows the caller's string and has no other state: empty means nothing has failed.
  // The caller must clear it first and keep it alive as long as the reader.
  explicit TableReader(std::string& error) : error_(error) {}
  bool Ok() const { return error_.empty(); }
  // Later messages are dropped, because they are often consequences of the first. Callers can
  // therefore go on checking after a failure without losing the original reason.
  bool Fail(const std::string& why) {
    if (Ok()) error_ = why;
    return false;
  }

  // The last argument turns exceptions off, so bad text gives a discarded value instead of a
  // throw. The comma in the returns records the failure first and then yields nullopt, a form the
  // other readers use too.
  std::optional<json> Document(std::string_view text) {
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return Fail("not JSON"), std::nullopt;
    if (!doc.is_object()) return Fail("not a JSON object"), std::nullopt;
    return doc;
  }
  // The pointer leads into `obj`, so it is valid only while the parsed document lives. Null means
  // the field is absent, which counts as a failure only when `required` is set.
  const json* Field(const json& obj, const char* key, const std::string& where, bool required = true) {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) Fail(where + ": \"" + key + "\" is missing");
      return nullptr;
    }
    return &*it;
  }
  // The range is checked in 64 bits before narrowing: 4294967298 is refused, where a direct
  // conversion to a 32-bit int would make it 2. A number written as 3.0 is refused as well, since
  // JSON stores it as a float.
  std::optional<int> Int(const json& v, int lo, int hi, const std::string& where) {
    if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi)
      return Fail(where + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi)),
             std::nullopt;
    return v.get<int>();
  }
  // All or nothing: one bad element discards the list and is named by its index, as in "group 0
  // Segments[2]". An empty list passes, so callers that need an element check for that themselves.
  std::optional<std::vector<int>> Ints(const json& v, int lo, int hi, size_t most, const std::string& where) {
    if (!v.is_array() || v.size() > most)
      return Fail(where + " must be a list of at most " + std::to_string(most) + " whole numbers"), std::nullopt;
    std::vector<int> out;
    for (size_t i = 0; i < v.size(); ++i) {
      auto x = Int(v[i], lo, hi, where + "[" + std::to_string(i) + "]");
      if (!x) return std::nullopt;
      out.push_back(*x);
    }
    return out;
  }
  // An empty string is refused, so a caller's value_or fallback is reached only with an error
  // already recorded.
  std::optional<std::string> String(const json& v, const std::string& where) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
      return Fail(where + " must be a non-empty string"), std::nullopt;
    return v.get<std::string>();
  }
  std::optional<std::vector<std::string>> Strings(const json& v, const std::string& where) {
    if (!v.is_array()) return Fail(where + " must be a list of strings"), std::nullopt;
    std::vector<std::string> out;
    for (size_t i = 0; i < v.size(); ++i) {
      auto x = String(v[i], where + "[" + std::to_string(i) + "]");
      if (!x) return std::nullopt;
      out.push_back(*x);
    }
    return out;
  }
  std::optional<bool> Bool(const json& v, const std::string& where) {
    if (!v.is_boolean()) return Fail(where + " must be true or false"), std::nullopt;
    return v.get<bool>();
  }
  // "#RRGGBB[AA]" or three or four numbers from 0 to 1.
  std::optional<Color> ColorOf(const json& v, const std::string& where) {
    Color c = Color::White();
    if (v.is_string() && Color::FromHtml(v.get_ref<const std::string&>().c_str(), c)) return c;
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
      // Alpha starts at 1, so [0.2, 0.4, 0.6] gives an opaque colour.
      float k[4] = {1, 1, 1, 1};
      for (size_t i = 0; i < v.size(); ++i) {
        // A bad component leaves the loop for the shared failure below, and the colour is returned
        // only once the last component has passed. [0.2, 2, 0.4] stops at the 2 and is refused.
        if (!v[i].is_number() || v[i].get<double>() < 0.0 || v[i].get<double>() > 1.0) break;
        k[i] = v[i].get<float>();
        if (i + 1 == v.size()) return Color{k[0], k[1], k[2], k[3]};
      }
    }
    return Fail(where + " must be a colour \"#RRGGBB\" or three or four numbers from 0 to 1"), std::nullopt;
  }

 private:
  std::string& error_;
};

// Puts the table's name before the recorded reason, giving for example "shapes: group 0 is not an
// object". T is only the type of the empty result, so each parser can return this call directly.
template <class T>
std::optional<T> Refused(std::string& error, std::string_view table) {
  error = std::string(table) + ": " + error;
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<ShapeGroup>> ParseShapeTable(std::string_view text, std::string& error) {
  error.clear();
  TableReader r(error);
  auto doc = r.Document(text);
  // Null here means that the document or the field has already failed. The r.Ok() test in the loop
  // below then stops before `groups` is dereferenced.
  const json* groups = doc ? r.Field(*doc, "groups", "the table") : nullptr;
  if (groups && !groups->is_array()) r.Fail("\"groups\" must be a list");
  std::vector<ShapeGroup> out;
  for (size_t i = 0; r.Ok() && i < groups->size(); ++i) {
    const std::string where = "group " + std::to_string(i);
    const json& g = (*groups)[i];
    if (!g.is_object()) {
      r.Fail(where + " is not an object");
      break;
    }
    const json* segments = r.Field(g, "Segments", where);
    const json* prefixes = r.Field(g, "Prefixes", where);
    // The bound serves twice: each count lies between 2 and kMaxRingFragments, and the list holds
    // no more than that many entries.
    auto counts =
        segments ? r.Ints(*segments, 2, kMaxRingFragments, kMaxRingFragments, where + " Segments") : std::nullopt;
    auto names = prefixes ? r.Strings(*prefixes, where + " Prefixes") : std::nullopt;
    if (!counts || !names) break;
    if (counts->empty() || names->empty()) r.Fail(where + " needs segment counts and prefixes");
    // Equal segments must fill the ring in whole degrees: 8 segments take 45 each, while 7 would
    // leave 3 over and are refused.
    for (int n : *counts)
      if (360 % n != 0) r.Fail(where + ": " + std::to_string(n) + " segments do not divide the ring's 360 degrees");
    for (const std::string& prefix : *names)
      if (!IsFragmentStyle(prefix)) r.Fail(where + ": no fragment style \"" + prefix + "\"");
    // A group that failed the checks just above may still be added, but the loop then ends and the
    // whole result is dropped.
    out.push_back({*counts, *names});
  }
  if (!r.Ok()) return Refused<std::vector<ShapeGroup>>(error, "shapes");
  return out;
}

// The order matters, because names are checked against what has been read so far: layouts come
// first, then the patterns that name them, then the lists and the blank pattern that name
// patterns.
std::optional<PatternTable> ParsePatternTable(std::string_view text, std::string& error) {
  error.clear();
  TableReader r(error);
  PatternTable t;
  auto doc = r.Document(text);
  const json* layouts = doc ? r.Field(*doc, "layouts", "the table") : nullptr;
  // Looked up only if `layouts` was found, so a non-null `patterns` means both pointers can be
  // used in the test below.
  const json* patterns = layouts ? r.Field(*doc, "patterns", "the table") : nullptr;
  if (patterns && (!layouts->is_object() || !patterns->is_object()))
    r.Fail("\"layouts\" and \"patterns\" must be objects");
  if (r.Ok()) {
    for (auto& [name, rings] : layouts->items()) {
      const std::string where = "layout \"" + name + "\"";
      if (!rings.is_array() || rings.empty() || rings.size() > static_cast<size_t>(kMaxLayoutRings)) {
        r.Fail(where + " must be a list of 1 to " + std::to_string(kMaxLayoutRings) + " rings");
        break;
      }
      // A bad ring ends the inner loop through r.Ok(). The partly filled layout is still stored,
      // but the refusal at the end discards the whole table.
      CustomPatternLayer layout;
      for (size_t i = 0; r.Ok() && i < rings.size(); ++i)
        if (auto ring = r.Ints(rings[i], 0, 1, kMaxRingFragments, where + " ring " + std::to_string(i)))
          layout.layers.push_back({*ring});
      t.layouts.emplace(name, std::move(layout));
    }
  }
  if (r.Ok()) {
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
      if (const json* kind = r.Field(def, "kind", where)) d.kind = r.String(*kind, where + " kind").value_or("");
      // These names must match the ones AddPattern knows. A kind added only there is refused here,
      // and one added only here gets a plain Pattern and an error when its template is built.
      if (r.Ok() && d.kind != "Blank" && d.kind != "XenKe" && d.kind != "ComboLane" && d.kind != "ObstacleLane" &&
          d.kind != "CustomLoop")
        r.Fail(where + ": no pattern kind \"" + d.kind + "\"");
      // An absent field gives nullopt, which Configure takes as "keep the component's default".
      // After an earlier failure it also gives nullopt, without looking at the field.
      auto optionalInt = [&](const char* key, int lo, int hi) -> std::optional<int> {
        const json* v = r.Ok() ? r.Field(def, key, where, false) : nullptr;
        return v ? r.Int(*v, lo, hi, where + " " + key) : std::nullopt;
      };
      auto optionalBool = [&](const char* key) -> std::optional<bool> {
        const json* v = r.Ok() ? r.Field(def, key, where, false) : nullptr;
        return v ? r.Bool(*v, where + " " + key) : std::nullopt;
      };
      // [0, 2] passes and [3] is out of range. An empty list is refused because it would count as
      // a given value and replace the component's default with no sections at all.
      if (const json* v = r.Ok() ? r.Field(def, "availableSection", where, false) : nullptr) {
        d.availableSection = r.Ints(*v, 0, 2, 3, where + " availableSection");
        if (d.availableSection && d.availableSection->empty()) r.Fail(where + " availableSection names no third");
      }
      d.unlockLevel = optionalInt("unlockLevel", 0, std::numeric_limits<int>::max());
      d.minLength = optionalInt("minLength", 1, kMaxBlockRings);
      d.maxLength = optionalInt("maxLength", 1, kMaxBlockRings);
      d.numberLane = optionalInt("numberLane", 0, kMaxRingFragments);
      // This field and deviationRot are the two whose range reaches below zero, with the same
      // limit in both directions.
      d.sameRotLayer = optionalInt("sameRotLayer", -kMaxBlockRings, kMaxBlockRings);
      d.deviationRot = optionalInt("deviationRot", -kMaxRingFragments, kMaxRingFragments);
      d.isInterleaved = optionalBool("isInterleaved");
      d.additionalGlass = optionalBool("additionalGlass");
      if (const json* v = r.Ok() ? r.Field(def, "deviationType", where, false) : nullptr) {
        // The type is tested first, so the comparisons run only on a string. A definition without
        // this field keeps zikzak false, which Configure turns into Normal.
        if (!v->is_string() || (*v != "Normal" && *v != "Zikzak"))
          r.Fail(where + " deviationType must be \"Normal\" or \"Zikzak\"");
        d.zikzak = *v == "Zikzak";
      }
      if (const json* v = r.Ok() ? r.Field(def, "layout", where, false) : nullptr) {
        d.layout = r.String(*v, where + " layout").value_or("");
        // The layouts are complete by now, so a name not found here is undefined wherever it might
        // stand in the document.
        if (r.Ok() && !t.layouts.count(d.layout)) r.Fail(where + ": no layout \"" + d.layout + "\"");
      }
      // The two are compared only when both are given, since the defaults belong to the pattern
      // component and are not known here. Equal values pass and fix the length.
      if (r.Ok() && d.minLength && d.maxLength && *d.minLength > *d.maxLength)
        r.Fail(where + ": minLength is above maxLength");
      if (!r.Ok()) break;
      t.patterns.push_back(std::move(d));
    }
  }
  // Reads one required list of pattern names and checks each against the patterns read above. An
  // empty list is accepted, and a name may appear more than once.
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
  // Required like the lists, and it must name a pattern from this same table.
  if (const json* v = r.Ok() ? r.Field(*doc, "blankPattern", "the table") : nullptr) {
    t.blankPattern = r.String(*v, "blankPattern").value_or("");
    if (r.Ok() && std::none_of(t.patterns.begin(), t.patterns.end(),
                               [&](const PatternDefinition& p) { return p.name == t.blankPattern; }))
      r.Fail("blankPattern: no pattern \"" + t.blankPattern + "\"");
  }
  if (!r.Ok()) return Refused<PatternTable>(error, "patterns");
  return t;
}

std::optional<ColorTable> ParseColorTable(std::string_view text, std::string& error) {
  error.clear();
  TableReader r(error);
  ColorTable t;
  auto doc = r.Document(text);
  auto pairs = [&](const char* key, std::vector<PairGradientColor>& out) {
    // The r.Ok() test also protects `*doc`, which holds nothing when the text could not be parsed.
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
      // Each step runs only if the one before succeeded, so no null pointer is read and a value in
      // `b` implies one in `a`. The first failure also ends the loop through r.Ok().
      const json* c1 = r.Field(p, "color1", where);
      const json* c2 = c1 ? r.Field(p, "color2", where) : nullptr;
      auto a = c2 ? r.ColorOf(*c1, where + " color1") : std::nullopt;
      auto b = a ? r.ColorOf(*c2, where + " color2") : std::nullopt;
      if (b) out.push_back({*a, *b});
    }
  };
  pairs("listBackgroundColor", t.listBackgroundColor);
  pairs("listStackColor", t.listStackColor);
  // The lists are parallel, one theme per position: six backgrounds with five stack entries are
  // refused.
  if (r.Ok() && t.listBackgroundColor.size() != t.listStackColor.size())
    r.Fail("the two lists must hold as many themes each");
  if (!r.Ok()) return Refused<ColorTable>(error, "colors");
  return t;
}

namespace {

// Logs the failure with the full path itself, so Parse only has to clear its flag when nothing
// comes back.
std::optional<std::string> ReadTable(const std::string& file) {
  auto path = AssetsFolder() / file;
  auto text = Files::ReadText(path);
  if (!text) Debug::LogError("Tower content: cannot read " + path.string());
  return text;
}

// The tables are handled independently: one that is missing or malformed leaves its own part empty
// and clears `ok`, while the others are still used. The error string can be shared because each
// parser clears it first.
Parsed Parse() {
  Parsed p;
  bool ok = true;
  std::string error;
  auto report = [&] {
    Debug::LogError("Tower content: a table is malformed: " + error);
    ok = false;
  };
  if (auto text = ReadTable("shapes.json")) {
    if (auto groups = ParseShapeTable(*text, error))
      p.tables.shapeGroups = std::move(*groups);
    else
      report();
  } else {
    ok = false;
  }
  if (auto text = ReadTable("patterns.json")) {
    if (auto t = ParsePatternTable(*text, error)) {
      for (auto& [name, layout] : t->layouts) {
        p.layouts[name] = std::make_shared<CustomPatternLayer>(layout);
        p.tables.layouts.push_back(name);
      }
      for (PatternDefinition& d : t->patterns) {
        // The short entry copies the name and kind before the next line moves `d` away. In that
        // emplace the map's pair builds its key before its value, so the name is still whole when
        // it is copied.
        p.tables.patterns.push_back({d.name, d.kind});
        p.patterns.emplace(d.name, std::move(d));
      }
      p.tables.patternData = std::move(t->patternData);
      p.tables.patternDataTestShort = std::move(t->patternDataTestShort);
      p.tables.patternDataTestLong = std::move(t->patternDataTestLong);
      p.tables.blankPattern = std::move(t->blankPattern);
    } else {
      report();
    }
  } else {
    ok = false;
  }
  if (auto text = ReadTable("colors.json")) {
    if (auto t = ParseColorTable(*text, error)) {
      p.tables.listBackgroundColor = std::move(t->listBackgroundColor);
      p.tables.listStackColor = std::move(t->listStackColor);
    } else {
      report();
    }
  } else {
    ok = false;
  }
  p.tables.ok = ok;
  return p;
}

// The static is filled on the first call, and C++ makes that happen once even if several threads
// arrive together. A failed read is kept like a good one and is not tried again.
const Parsed& Data() {
  static const Parsed parsed = Parse();
  return parsed;
}

// Goes through the current engine, so the template lambdas that call this or LoadMaterial need an
// engine to be current when they run.
std::shared_ptr<Mesh> LoadMesh(const std::string& path) { return Engine::Current().resources().LoadShared<Mesh>(path); }
std::shared_ptr<Material> LoadMaterial(const std::string& path) {
  return Engine::Current().resources().LoadShared<Material>(path);
}

// Sets the fields every pattern kind shares, then those of its kind.
void Configure(Pattern& p, const PatternDefinition& def) {
  // Each value_or falls back to what the component already holds, so an omitted field keeps its
  // default. The casts below give null for a pattern of another kind, whose special fields are
  // then skipped.
  p.availableSection = def.availableSection.value_or(p.availableSection);
  p.unlockLevel = def.unlockLevel.value_or(p.unlockLevel);
  p.minLength = def.minLength.value_or(p.minLength);
  p.maxLength = def.maxLength.value_or(p.maxLength);
  if (auto* lane = dynamic_cast<PatternLane*>(&p)) {
    lane->numberLane = def.numberLane.value_or(lane->numberLane);
    lane->isInterleaved = def.isInterleaved.value_or(lane->isInterleaved);
    lane->sameRotLayer = def.sameRotLayer.value_or(lane->sameRotLayer);
    lane->deviationRot = def.deviationRot.value_or(lane->deviationRot);
    // Set without a fallback, unlike its neighbours: the definition holds a plain bool, so an
    // omitted deviationType gives Normal whatever the component started with.
    lane->deviationType = def.zikzak ? LayerDeviationType::Zikzak : LayerDeviationType::Normal;
  }
  if (auto* loop = dynamic_cast<PatternCustomLoop*>(&p)) {
    loop->additionalGlass = def.additionalGlass.value_or(loop->additionalGlass);
    if (!def.layout.empty()) {
      // Resolved by path when the template is built, by which time RegisterTower must have added
      // the layouts. If the lookup fails, `data` is null and the error is logged.
      loop->data = Engine::Current().resources().LoadShared<CustomPatternLayer>("Patterns/Layouts/" + def.layout);
      if (!loop->data) Debug::LogError("Tower content: pattern layout \"" + def.layout + "\" does not exist");
    }
  }
}

// Falls back to the base Pattern for an unknown kind, so the template lambda always has a
// component to pass to Configure. ParsePatternTable refuses such kinds earlier, so the fallback
// matters only if the two lists of names drift apart.
Pattern* AddPattern(GameObject* go, const std::string& kind) {
  if (kind == "Blank") return go->AddComponent<PatternBlank>();
  if (kind == "XenKe") return go->AddComponent<PatternXenKe>();
  if (kind == "ComboLane") return go->AddComponent<PatternComboLane>();
  if (kind == "ObstacleLane") return go->AddComponent<PatternObstacleLane>();
  if (kind == "CustomLoop") return go->AddComponent<PatternCustomLoop>();
  Debug::LogError("Tower content: unknown pattern kind \"" + kind + "\"");
  return go->AddComponent<Pattern>();
}

}  // namespace

// The first call reads the files. Later calls return the same object, so references into it stay
// good until the program exits.
const TowerTables& Tables() { return Data().tables; }

void RegisterTower(Resources& res) {
  const Parsed& d = Data();

  res.Add("Materials/Glass", std::make_shared<Material>("Custom/Glass", Color::White()));
  // Near black: it reads as the dangerous part against every bright theme.
  res.Add("Materials/Obstacle", std::make_shared<Material>("Custom/Obstacle", Color{0.09f, 0.09f, 0.12f, 1.f}));
  res.Add("Materials/Stage", std::make_shared<Material>("Custom/Lit", Color{0.93f, 0.93f, 0.95f, 1.f}));
  // substr(10) cuts the ten characters of "Materials/", so "Materials/Glass" is named "Glass". A
  // path with another prefix would need another number.
  for (const char* name : {"Materials/Glass", "Materials/Obstacle", "Materials/Stage"})
    res.LoadAsset<Material>(name)->name = std::string(name).substr(10);

  // One mesh and one template per prefix and segment count the shape table can name.
  std::set<std::pair<std::string, int>> named;
  // Groups may overlap, and the set folds repeats together: if two groups both give Slab with 8
  // segments, "Slab8" is registered once.
  for (const ShapeGroup& g : d.tables.shapeGroups)
    for (const std::string& prefix : g.Prefixes)
      for (int n : g.Segments) named.insert({prefix, n});
  for (const auto& entry : named) {
    // Plain copies: clang 14 cannot capture structured bindings.
    const std::string prefix = entry.first;
    const int n = entry.second;
    // ParseShapeTable already guarantees both conditions. They are tested again because
    // MakeFragmentMesh returns null when either is not met.
    if (!IsFragmentStyle(prefix) || n < 2) {
      Debug::LogError("Tower content: no fragment style \"" + prefix + "\" for " + std::to_string(n) + " segments");
      continue;
    }
    const std::string name = prefix + std::to_string(n);
    // The lambdas run after this loop has ended, so they hold copies of the prefix, count and
    // name, not references. The template finds its mesh by the path registered here, so the two
    // strings must stay the same.
    res.AddFactory<Mesh>("Meshes/Fragments/" + name, [prefix, n] { return MakeFragmentMesh(prefix, n); });
    res.RegisterTemplate("Fragments/" + name, [name] {
      GameObject* go = CreateObject(name);
      go->SetLayer(Layers::Gameplay);
      go->AddComponent<MeshFilter>(LoadMesh("Meshes/Fragments/" + name));
      go->AddComponent<MeshRenderer>(LoadMaterial("Materials/Glass"));
      // The reference to its renderer is resolved once here and carried into every copy.
      go->AddComponent<Fragment>()->Renderer();
      go->AddComponent<Rigidbody>()->SetIsKinematic(true);
      return go;
    });
  }
  res.AddFactory<Mesh>("Meshes/Stage", [] { return MakeStageMesh(); });

  // The groups are copied into the lambda. If the shape table failed they are empty, but the
  // template is still registered and can be loaded.
  res.RegisterTemplate("ShapeData", [groups = d.tables.shapeGroups] {
    GameObject* go = CreateObject("ShapeData");
    go->AddComponent<ShapeData>()->groups = groups;
    return go;
  });

  res.RegisterTemplate("Layers/LayerPrefab", [] {
    GameObject* go = CreateObject("Layer");
    go->SetLayer(Layers::Gameplay);
    go->AddComponent<Layer>();
    // Rings are built dormant; the level wakes the ones in its window.
    go->SetActive(false);
    return go;
  });

  res.RegisterTemplate("Layers/LevelPrefab", [] {
    GameObject* go = CreateObject("Level");
    go->SetLayer(Layers::Gameplay);
    auto* level = go->AddComponent<Level>();
    GameObject* stage = CreateObject("StageLayer", go->transform());
    stage->SetLayer(Layers::Gameplay);
    stage->AddComponent<MeshFilter>(LoadMesh("Meshes/Stage"));
    stage->AddComponent<MeshRenderer>(LoadMaterial("Materials/Stage"));
    stage->AddComponent<MeshCollider>();
    // The base platform is a child of the level and is also handed to it directly, so the level
    // can reach it without a search.
    level->StageLayer = stage;
    return go;
  });

  // The registry takes a pointer to non-const. Casting const away is valid because Parse created
  // the layouts as non-const objects; the registry and Parsed then share them, so a change through
  // one would show in the other.
  for (const auto& [name, layout] : d.layouts)
    res.Add<CustomPatternLayer>("Patterns/Layouts/" + name, std::const_pointer_cast<CustomPatternLayer>(layout));
  for (const auto& [name, def] : d.patterns) {
    // `name = name` makes real copies, which a lambda may hold where a structured binding could
    // not be captured. When it runs, the component comes first with its defaults, and Configure
    // then lays the table's values over them.
    res.RegisterTemplate("Patterns/" + name, [name = name, def = def] {
      GameObject* go = CreateObject(name);
      Pattern* p = AddPattern(go, def.kind);
      Configure(*p, def);
      return go;
    });
  }
}

// Loads each named template and collects its Pattern component. Because loading builds templates,
// an engine must be current and the layouts must already be registered.
LevelSelection TowerPatterns() {
  const TowerTables& t = Tables();
  auto load = [](const std::string& name) -> Pattern* {
    GameObject* go = Resources::Load<GameObject>("Patterns/" + name);
    Pattern* p = go ? go->GetComponent<Pattern>() : nullptr;
    if (!p) Debug::LogError("Tower content: no pattern template \"Patterns/" + name + "\"");
    return p;
  };
  // A name that does not load is skipped, so a list can be shorter than the table's and later
  // patterns move up a place.
  auto list = [&](const std::vector<std::string>& names) {
    std::vector<Ref<Pattern>> out;
    for (const std::string& n : names)
      if (Pattern* p = load(n)) out.emplace_back(p);
    return out;
  };
  LevelSelection s;
  s.patternData = list(t.patternData);
  s.patternDataTestShort = list(t.patternDataTestShort);
  s.patternDataTestLong = list(t.patternDataTestLong);
  // The parser insists on a name, so an empty one means the pattern table was not read. That was
  // logged at the time, and skipping the load avoids a second, misleading error.
  if (!t.blankPattern.empty()) s.blankPattern = load(t.blankPattern);
  return s;
}

// Copies both lists over whatever the manager held. If the colour table could not be read, both
// end up empty.
void ApplyColorThemes(ColorManager& manager) {
  manager.listBackgroundColor = Tables().listBackgroundColor;
  manager.listStackColor = Tables().listStackColor;
}

}  // namespace ringfall::content
