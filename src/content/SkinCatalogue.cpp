/*
 * Turns the JSON skin table into SkinEntry values and registers what the game builds from them.
 * RegisterSkins loads the file, passes the entries to the model and picture registration, and then
 * registers a template that creates the ShopData object. Parsing is all or nothing: the first
 * wrong field, or an id used twice, ends it with one message, which LoadSkinTable logs with the
 * path.
 */
#include "content/SkinCatalogue.h"

#include "content/SkinModels.h"
#include "content/SkinPictures.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/io/Files.h"
#include "platform/log/Debug.h"
#include "player/ShopData.h"

namespace ringfall::content {

using nlohmann::json;
using platform::Color;
using platform::Debug;

namespace {

struct PatternName {
  std::string_view name;
  SkinPattern pattern;
};
// SkinPatternNamed compares exactly, case included. A new pattern needs a row here before the
// table can name it.
constexpr PatternName kPatterns[] = {
    {"solid", SkinPattern::Solid},     {"seam", SkinPattern::Seam},         {"waves", SkinPattern::Waves},
    {"veins", SkinPattern::Veins},     {"swirl", SkinPattern::Swirl},       {"bands", SkinPattern::Bands},
    {"stripes", SkinPattern::Stripes}, {"speckles", SkinPattern::Speckles}, {"facets", SkinPattern::Facets},
    {"marbled", SkinPattern::Marbled}, {"checker", SkinPattern::Checker},   {"dots", SkinPattern::Dots},
};

// Reads the fields of one entry, remembering the first one that is wrong.
class EntryReader {
 public:
  // The object is held by reference, so the parsed document must outlive the reader. `where` opens
  // each message.
  EntryReader(const json& obj, std::string where) : obj_(obj), where_(std::move(where)) {}

  const std::string& Error() const { return error_; }
  bool Ok() const { return error_.empty(); }

  std::string String(const char* key, bool allowEmpty = false) {
    const json* v = Find(key);
    if (!v) return {};
    // The type is tested first because get_ref throws on a value that is not a string.
    if (!v->is_string() || (!allowEmpty && v->get_ref<const std::string&>().empty())) {
      Fail(key, "a non-empty string");
      return {};
    }
    return v->get<std::string>();
  }
  int Int(const char* key) {
    const json* v = Find(key);
    if (!v) return 0;
    // Compared as 64 bits before narrowing, so 3000000000 is refused instead of being cut to an
    // int. A number written as 3.0 counts as a float and is refused too.
    if (!v->is_number_integer() || v->get<int64_t>() < INT32_MIN || v->get<int64_t>() > INT32_MAX) {
      Fail(key, "a whole number");
      return 0;
    }
    return v->get<int>();
  }
  int Int(const char* key, int lo, int hi, const char* expected) {
    const int v = Int(key);
    // After a failed read v is 0, which says nothing about the range. A value out of range is
    // still returned, so callers must go by Ok().
    if (Ok() && (v < lo || v > hi)) Fail(key, expected);
    return v;
  }
  float Unit(const char* key) {
    const json* v = Find(key);
    if (!v) return 0.f;
    if (!v->is_number() || v->get<double>() < 0.0 || v->get<double>() > 1.0) {
      Fail(key, "a number from 0 to 1");
      return 0.f;
    }
    return v->get<float>();
  }
  Color Rgba(const char* key) {
    const json* v = Find(key);
    if (!v) return {};
    if (!v->is_array() || v->size() != 4) {
      Fail(key, "four numbers from 0 to 1");
      return {};
    }
    float c[4];
    for (size_t i = 0; i < 4; ++i) {
      const json& x = (*v)[i];
      if (!x.is_number() || x.get<double>() < 0.0 || x.get<double>() > 1.0) {
        Fail(key, "four numbers from 0 to 1");
        return {};
      }
      c[i] = x.get<float>();
    }
    return {c[0], c[1], c[2], c[3]};
  }
  Color Html(const char* key) {
    std::string text = String(key);
    Color c;
    if (Ok() && !Color::FromHtml(text.c_str(), c)) Fail(key, "a colour \"#RRGGBB\"");
    return c;
  }
  SkinPattern Pattern(const char* key) {
    std::string text = String(key);
    if (!Ok()) return SkinPattern::Solid;
    std::optional<SkinPattern> p = SkinPatternNamed(text);
    if (!p) Fail(key, "a known pattern");
    return p.value_or(SkinPattern::Solid);
  }
  // Null for a missing key as well as for a wrong type; Ok() is false in both cases.
  const json* Object(const char* key) {
    const json* v = Find(key);
    if (v && !v->is_object()) {
      Fail(key, "an object");
      return nullptr;
    }
    return v;
  }

 private:
  // After the first error each lookup gives null and the readers return defaults. A caller can
  // therefore read its fields in a row and test Ok() once at the end, with the first error still
  // in place.
  const json* Find(const char* key) {
    if (!Ok()) return nullptr;
    auto it = obj_.find(key);
    if (it == obj_.end()) {
      error_ = where_ + ": \"" + key + "\" is missing";
      return nullptr;
    }
    return &*it;
  }
  void Fail(const char* key, const char* expected) {
    if (Ok()) error_ = where_ + ": \"" + key + "\" must be " + expected;
  }

  const json& obj_;
  std::string where_;
  std::string error_;
};

}  // namespace

std::optional<SkinPattern> SkinPatternNamed(std::string_view name) {
  for (const PatternName& p : kPatterns)
    if (p.name == name) return p.pattern;
  return std::nullopt;
}

std::optional<std::vector<SkinEntry>> ParseSkinTable(std::string_view text, std::string& error) {
  // The `false` turns exceptions off: broken text comes back as a discarded value, which is tested
  // next.
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    error = "the skin table is not JSON";
    return std::nullopt;
  }
  if (!doc.is_object() || !doc.contains("skins") || !doc["skins"].is_array()) {
    error = "the skin table needs a \"skins\" list";
    return std::nullopt;
  }
  std::vector<SkinEntry> entries;
  std::set<std::string> ids;
  const json& list = doc["skins"];
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string where = "skin " + std::to_string(i);
    if (!list[i].is_object()) {
      error = where + " is not an object";
      return std::nullopt;
    }
    EntryReader r(list[i], where);
    SkinEntry e;
    e.skin.id = r.String("id");
    e.skin.order = r.Int("order");
    e.skin.price = r.Int("price");
    e.skin.levelToUnlock = r.Int("levelToUnlock");
    e.skin.image = r.String("image");
    e.skin.ballAsset = r.String("ballAsset");
    e.skin.material = r.String("material");
    e.skin.color = r.Rgba("color");
    // A missing look leaves the error in r, caught by the check after this block, so a look is
    // required.
    if (const json* look = r.Object("look"); look && r.Ok()) {
      // A reader of its own, so messages name the nested object, as in: skin 2 look: "gloss" is
      // missing. Its error is separate from r's and has to be returned here.
      EntryReader l(*look, where + " look");
      e.look.base = l.Html("base");
      e.look.accent = l.Html("accent");
      e.look.pattern = l.Pattern("pattern");
      // The ball's sphere and its pattern cost in proportion to the count.
      e.look.count = l.Int("count", 0, kMaxPatternCount, "a whole number from 0 to 256");
      e.look.gloss = l.Unit("gloss");
      e.look.glow = l.Unit("glow");
      e.look.face = l.Html("face");
      if (!l.Ok()) {
        error = l.Error();
        return std::nullopt;
      }
    }
    if (!r.Ok()) {
      error = r.Error();
      return std::nullopt;
    }
    // The shop and the save file know a skin by its id.
    if (!ids.insert(e.skin.id).second) {
      error = where + ": the id \"" + e.skin.id + "\" is taken by an earlier skin";
      return std::nullopt;
    }
    entries.push_back(std::move(e));
  }
  // An empty list is valid and gives an empty vector, which differs from nullopt.
  return entries;
}

std::filesystem::path SkinTablePath() { return std::filesystem::path(RINGFALL_SOURCE_ASSETS) / "skins.json"; }

std::optional<std::vector<SkinEntry>> LoadSkinTable(const std::filesystem::path& path) {
  std::optional<std::string> text = platform::Files::ReadText(path);
  if (!text) {
    Debug::LogError("The skin table " + path.string() + " cannot be read");
    return std::nullopt;
  }
  std::string error;
  auto entries = ParseSkinTable(*text, error);
  if (!entries) Debug::LogError("The skin table " + path.string() + " is malformed: " + error);
  return entries;
}

bool RegisterSkins(platform::Resources& resources, const std::filesystem::path& path) {
  std::optional<std::vector<SkinEntry>> entries = LoadSkinTable(path);
  // Checked before the first registration, so a bad table registers nothing.
  if (!entries) return false;
  RegisterSkinModels(resources, *entries);
  RegisterSkinPictures(resources, *entries);
  std::vector<BallSkin> skins;
  skins.reserve(entries->size());
  for (const SkinEntry& e : *entries) skins.push_back(e.skin);
  // The lambda owns its list, since `entries` ends with this function, and copies it into each
  // ShopData it creates.
  resources.RegisterTemplate("ShopData", [skins = std::move(skins)] {
    platform::GameObject* root = platform::CreateObject("ShopData");
    root->AddComponent<ShopData>()->ballSkins = skins;
    return root;
  });
  return true;
}

}  // namespace ringfall::content
