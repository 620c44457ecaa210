// The tower's templates: materials, fragment meshes and templates, the ring and
// level templates and the pattern templates, from the tables.
#include <memory>
#include <set>

#include "content/Tower.h"
#include "content/TowerMeshes.h"
#include "content/tower/TowerData.h"
#include "foundation/Layers.h"
#include "levelgen/Fragment.h"
#include "levelgen/Layer.h"
#include "levelgen/Level.h"
#include "levelgen/Pattern.h"
#include "platform/log/Debug.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

namespace ringfall::content {

using namespace platform;
using detail::Data;
using detail::Parsed;

namespace {

// These go through the current engine, so one must be current whenever a template or factory below
// runs.
std::shared_ptr<Mesh> LoadMesh(const std::string& path) { return Engine::Current().resources().LoadShared<Mesh>(path); }
std::shared_ptr<Material> LoadMaterial(const std::string& path) {
  return Engine::Current().resources().LoadShared<Material>(path);
}

// Sets the fields every pattern kind shares, then those of its kind.
void Configure(Pattern& p, const PatternDefinition& def) {
  // A value missing from the table keeps what the component already has: with no "minLength" key,
  // its own minLength stays.
  p.availableSection = def.availableSection.value_or(p.availableSection);
  p.unlockLevel = def.unlockLevel.value_or(p.unlockLevel);
  p.minLength = def.minLength.value_or(p.minLength);
  p.maxLength = def.maxLength.value_or(p.maxLength);
  // The casts pick the fields by the component's real type, so a lane value given to a pattern
  // that is not a lane is ignored.
  if (auto* lane = dynamic_cast<PatternLane*>(&p)) {
    lane->numberLane = def.numberLane.value_or(lane->numberLane);
    lane->isInterleaved = def.isInterleaved.value_or(lane->isInterleaved);
    lane->sameRotLayer = def.sameRotLayer.value_or(lane->sameRotLayer);
    lane->deviationRot = def.deviationRot.value_or(lane->deviationRot);
    // Set outright, with no fallback to the component's own value.
    lane->deviationType = def.zikzak ? LayerDeviationType::Zikzak : LayerDeviationType::Normal;
  }
  if (auto* loop = dynamic_cast<PatternCustomLoop*>(&p)) {
    loop->additionalGlass = def.additionalGlass.value_or(loop->additionalGlass);
    if (!def.layout.empty()) {
      // Loads by the path under which RegisterTower adds the layouts. A miss is logged and leaves
      // `data` null.
      loop->data = Engine::Current().resources().LoadShared<CustomPatternLayer>("Patterns/Layouts/" + def.layout);
      if (!loop->data) Debug::LogError("Tower content: pattern layout \"" + def.layout + "\" does not exist");
    }
  }
}

// The names must match the kinds ParsePatternTable accepts; a new kind has to be added in both
// places. The last branch still returns a component, because the caller dereferences the result.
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

// Registers under fixed paths what the builders later load by the same paths, so a renamed path
// must change on both sides. Tables that failed to load are simply empty here: the materials,
// stage, ring and level templates are still registered, without fragments or patterns for the
// missing data.
void RegisterTower(Resources& res) {
  const Parsed& d = Data();

  res.Add("Materials/Glass", std::make_shared<Material>("Custom/Glass", Color::White()));
  // Near black: it reads as the dangerous part against every bright theme.
  res.Add("Materials/Obstacle", std::make_shared<Material>("Custom/Obstacle", Color{0.09f, 0.09f, 0.12f, 1.f}));
  res.Add("Materials/Stage", std::make_shared<Material>("Custom/Lit", Color{0.93f, 0.93f, 0.95f, 1.f}));
  // "Materials/" has 10 characters, so "Materials/Glass" is named "Glass". The materials must
  // already be added, since they are loaded back here.
  for (const char* name : {"Materials/Glass", "Materials/Obstacle", "Materials/Stage"})
    res.LoadAsset<Material>(name)->name = std::string(name).substr(10);

  // One mesh and one template per prefix and segment count the shape table can name.
  std::set<std::pair<std::string, int>> named;
  // The set merges repeats: if two groups both pair one prefix with 8 segments, that mesh and
  // template are registered once.
  for (const ShapeGroup& g : d.tables.shapeGroups)
    for (const std::string& prefix : g.Prefixes)
      for (int n : g.Segments) named.insert({prefix, n});
  for (const auto& entry : named) {
    // Plain copies: clang 14 cannot capture structured bindings.
    const std::string prefix = entry.first;
    const int n = entry.second;
    // A rejected pair is logged and skipped alone; the remaining pairs are still registered.
    if (!IsFragmentStyle(prefix) || n < 2) {
      Debug::LogError("Tower content: no fragment style \"" + prefix + "\" for " + std::to_string(n) + " segments");
      continue;
    }
    // Prefix and count together form the key shared by the two meshes and the template.
    const std::string name = prefix + std::to_string(n);
    // The captures are copies because the factories outlive this loop.
    res.AddFactory<Mesh>("Meshes/Fragments/" + name, [prefix, n] { return MakeFragmentMesh(prefix, n); });
    res.AddFactory<Mesh>("Meshes/Fragments/" + name + "Top",
                         [prefix, n] { return MakeFragmentMesh(prefix, n, /*withBottom=*/false); });
    res.RegisterTemplate("Fragments/" + name, [name] {
      GameObject* go = CreateObject(name);
      go->SetLayer(Layers::Gameplay);
      // A standing ring is only ever seen from above: it is drawn without its pieces' bottoms.
      go->AddComponent<MeshFilter>(LoadMesh("Meshes/Fragments/" + name + "Top"));
      go->AddComponent<MeshRenderer>(LoadMaterial("Materials/Glass"));
      // The reference to its renderer is resolved once here and carried into every copy.
      auto* fragment = go->AddComponent<Fragment>();
      fragment->Renderer();
      // The renderer's mesh has no bottoms, so the fragment also carries the complete one.
      fragment->wholeMesh = LoadMesh("Meshes/Fragments/" + name);
      // Kinematic, so that physics forces do not move a piece of a standing ring.
      go->AddComponent<Rigidbody>()->SetIsKinematic(true);
      return go;
    });
  }
  res.AddFactory<Mesh>("Meshes/Stage", [] { return MakeStageMesh(); });

  // The lambda keeps its own copy of the groups and hands a copy to the component.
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
    // The stage is created as a child of the level, so it belongs to the same object tree and goes
    // wherever the level goes.
    GameObject* stage = CreateObject("StageLayer", go->transform());
    stage->SetLayer(Layers::Gameplay);
    stage->AddComponent<MeshFilter>(LoadMesh("Meshes/Stage"));
    stage->AddComponent<MeshRenderer>(LoadMaterial("Materials/Stage"));
    stage->AddComponent<MeshCollider>();
    level->StageLayer = stage;
    return go;
  });

  // The cast is legal because the layouts were created as non-const objects. The resource and the
  // parsed data share one object, though, so a change made through the resource would show in
  // both.
  for (const auto& [name, layout] : d.layouts)
    res.Add<CustomPatternLayer>("Patterns/Layouts/" + name, std::const_pointer_cast<CustomPatternLayer>(layout));
  // The layouts are registered before this loop, since Configure loads them by path when a pattern
  // template is built.
  for (const auto& [name, def] : d.patterns) {
    // The captures with initialisers give the lambda its own copies of the name and definition.
    res.RegisterTemplate("Patterns/" + name, [name = name, def = def] {
      GameObject* go = CreateObject(name);
      Pattern* p = AddPattern(go, def.kind);
      // The component has to exist first, because its type decides which fields are set.
      Configure(*p, def);
      return go;
    });
  }
}

}  // namespace ringfall::content
