#include "content/Tower.h"

#include <nlohmann/json.hpp>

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

// Everything the tables say, kept as parsed JSON for the template builders.
struct Parsed {
  TowerTables tables;
  std::map<std::string, json> patterns;
  std::map<std::string, std::shared_ptr<const CustomPatternLayer>> layouts;
};

std::optional<json> ReadTable(const std::string& file) {
  auto path = AssetsFolder() / file;
  auto text = Files::ReadText(path);
  if (!text) {
    Debug::LogError("Tower content: cannot read " + path.string());
    return std::nullopt;
  }
  try {
    return json::parse(*text);
  } catch (const std::exception& e) {
    Debug::LogError("Tower content: " + path.string() + " is not valid JSON: " + e.what());
    return std::nullopt;
  }
}

Color ParseColor(const json& j) {
  Color c = Color::White();
  if (j.is_string()) {
    if (!Color::FromHtml(j.get<std::string>().c_str(), c)) Debug::LogError("Tower content: bad colour " + j.dump());
  } else if (j.is_array() && j.size() >= 3) {
    c = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.f};
  }
  return c;
}

std::vector<PairGradientColor> ParsePairs(const json& list) {
  std::vector<PairGradientColor> out;
  for (const json& p : list) out.push_back({ParseColor(p.at("color1")), ParseColor(p.at("color2"))});
  return out;
}

Parsed Parse() {
  Parsed p;
  bool ok = true;
  try {
    if (auto shapes = ReadTable("shapes.json")) {
      for (const json& g : shapes->at("groups"))
        p.tables.shapeGroups.push_back(
            {g.at("Segments").get<std::vector<int>>(), g.at("Prefixes").get<std::vector<std::string>>()});
    } else {
      ok = false;
    }
    if (auto pat = ReadTable("patterns.json")) {
      for (auto& [name, rings] : pat->at("layouts").items()) {
        auto layout = std::make_shared<CustomPatternLayer>();
        for (const json& r : rings) layout->layers.push_back({r.get<std::vector<int>>()});
        p.layouts[name] = layout;
        p.tables.layouts.push_back(name);
      }
      for (auto& [name, def] : pat->at("patterns").items()) {
        p.patterns[name] = def;
        p.tables.patterns.push_back({name, def.at("kind").get<std::string>()});
      }
      p.tables.patternData = pat->at("patternData").get<std::vector<std::string>>();
      p.tables.patternDataTestShort = pat->at("patternDataTestShort").get<std::vector<std::string>>();
      p.tables.patternDataTestLong = pat->at("patternDataTestLong").get<std::vector<std::string>>();
      p.tables.blankPattern = pat->at("blankPattern").get<std::string>();
    } else {
      ok = false;
    }
    if (auto colors = ReadTable("colors.json")) {
      p.tables.listBackgroundColor = ParsePairs(colors->at("listBackgroundColor"));
      p.tables.listStackColor = ParsePairs(colors->at("listStackColor"));
    } else {
      ok = false;
    }
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Tower content: a table is malformed: ") + e.what());
    ok = false;
  }
  p.tables.ok = ok;
  return p;
}

const Parsed& Data() {
  static const Parsed parsed = Parse();
  return parsed;
}

template <class T>
T Field(const json& j, const char* key, T fallback) {
  auto it = j.find(key);
  return it == j.end() ? fallback : it->get<T>();
}

std::shared_ptr<Mesh> LoadMesh(const std::string& path) { return Engine::Current().resources().LoadShared<Mesh>(path); }
std::shared_ptr<Material> LoadMaterial(const std::string& path) {
  return Engine::Current().resources().LoadShared<Material>(path);
}

// Sets the fields every pattern kind shares, then those of its kind.
void Configure(Pattern& p, const json& def) {
  p.availableSection = Field(def, "availableSection", p.availableSection);
  p.unlockLevel = Field(def, "unlockLevel", p.unlockLevel);
  p.minLength = Field(def, "minLength", p.minLength);
  p.maxLength = Field(def, "maxLength", p.maxLength);
  if (auto* lane = dynamic_cast<PatternLane*>(&p)) {
    lane->numberLane = Field(def, "numberLane", lane->numberLane);
    lane->isInterleaved = Field(def, "isInterleaved", lane->isInterleaved);
    lane->sameRotLayer = Field(def, "sameRotLayer", lane->sameRotLayer);
    lane->deviationRot = Field(def, "deviationRot", lane->deviationRot);
    lane->deviationType = Field<std::string>(def, "deviationType", "Normal") == "Zikzak" ? LayerDeviationType::Zikzak
                                                                                         : LayerDeviationType::Normal;
  }
  if (auto* loop = dynamic_cast<PatternCustomLoop*>(&p)) {
    loop->additionalGlass = Field(def, "additionalGlass", loop->additionalGlass);
    std::string layout = Field<std::string>(def, "layout", "");
    if (!layout.empty()) {
      loop->data = Engine::Current().resources().LoadShared<CustomPatternLayer>("Patterns/Layouts/" + layout);
      if (!loop->data) Debug::LogError("Tower content: pattern layout \"" + layout + "\" does not exist");
    }
  }
}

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

const TowerTables& Tables() { return Data().tables; }

void RegisterTower(Resources& res) {
  const Parsed& d = Data();

  res.Add("Materials/Glass", std::make_shared<Material>("Custom/Glass", Color::White()));
  // Near black: it reads as the dangerous part against every bright theme.
  res.Add("Materials/Obstacle", std::make_shared<Material>("Custom/Obstacle", Color{0.09f, 0.09f, 0.12f, 1.f}));
  res.Add("Materials/Stage", std::make_shared<Material>("Custom/Lit", Color{0.93f, 0.93f, 0.95f, 1.f}));
  for (const char* name : {"Materials/Glass", "Materials/Obstacle", "Materials/Stage"})
    res.LoadAsset<Material>(name)->name = std::string(name).substr(10);

  // One mesh and one template per prefix and segment count the shape table can name.
  std::set<std::pair<std::string, int>> named;
  for (const ShapeGroup& g : d.tables.shapeGroups)
    for (const std::string& prefix : g.Prefixes)
      for (int n : g.Segments) named.insert({prefix, n});
  for (const auto& entry : named) {
    // Plain copies: clang 14 cannot capture structured bindings.
    const std::string prefix = entry.first;
    const int n = entry.second;
    if (!IsFragmentStyle(prefix) || n < 2) {
      Debug::LogError("Tower content: no fragment style \"" + prefix + "\" for " + std::to_string(n) + " segments");
      continue;
    }
    const std::string name = prefix + std::to_string(n);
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
    level->StageLayer = stage;
    return go;
  });

  for (const auto& [name, layout] : d.layouts)
    res.Add<CustomPatternLayer>("Patterns/Layouts/" + name, std::const_pointer_cast<CustomPatternLayer>(layout));
  for (const auto& [name, def] : d.patterns) {
    res.RegisterTemplate("Patterns/" + name, [name = name, def = def] {
      GameObject* go = CreateObject(name);
      Pattern* p = AddPattern(go, def.at("kind").get<std::string>());
      Configure(*p, def);
      return go;
    });
  }
}

LevelSelection TowerPatterns() {
  const TowerTables& t = Tables();
  auto load = [](const std::string& name) -> Pattern* {
    GameObject* go = Resources::Load<GameObject>("Patterns/" + name);
    Pattern* p = go ? go->GetComponent<Pattern>() : nullptr;
    if (!p) Debug::LogError("Tower content: no pattern template \"Patterns/" + name + "\"");
    return p;
  };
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
  if (!t.blankPattern.empty()) s.blankPattern = load(t.blankPattern);
  return s;
}

void ApplyColorThemes(ColorManager& manager) {
  manager.listBackgroundColor = Tables().listBackgroundColor;
  manager.listStackColor = Tables().listStackColor;
}

}  // namespace ringfall::content
