/*
 * Turns the authored shape groups into a flat list and draws level shapes from it. Awake has to
 * fill the list before RandomShape can find anything; RandomShape then loads the fragment
 * templates for the drawn entry only. The draw is even over entries, so a group that expands into
 * more of them comes up more often.
 */
#include "levelgen/ShapeManager.h"

#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/log/Debug.h"

namespace ringfall {

using namespace platform;

void ShapeManager::Expand(const ShapeGroup& group, std::vector<ShapeDescription>& out) {
  const auto& p = group.Prefixes;
  if (p.size() < 3) {
    auto all = std::make_shared<const std::vector<std::string>>(p);
    for (int n : group.Segments) out.emplace_back(n, all);
    return;
  }
  // Starting j at i also pairs a prefix with itself, which gives rings of a single kind. Three
  // prefixes make 6 pairs, so with two segment counts the group adds 12 entries.
  for (size_t i = 0; i < p.size(); ++i)
    for (size_t j = i; j < p.size(); ++j)
      for (int n : group.Segments)
        out.emplace_back(n, std::make_shared<const std::vector<std::string>>(std::vector<std::string>{p[i], p[j]}));
}

void ShapeManager::Awake() {
  shapes.clear();
  shapes.reserve(200);
  GameObject* tmpl = Resources::Load<GameObject>("ShapeData");
  if (!tmpl || !tmpl->GetComponent<ShapeData>()) {
    Debug::LogError("ShapeManager: no \"ShapeData\" resource with a shape table");
    return;
  }
  GameObject* copy = Instantiate(tmpl);
  copy->transform()->SetParent(transform());
  data = copy->GetComponent<ShapeData>();
  for (const ShapeGroup& g : data->groups) Expand(g, shapes);
}

Shape ShapeManager::RandomShape() {
  if (shapes.empty()) {
    Debug::LogError("ShapeManager: the shape catalogue is empty");
    return {};
  }
  const ShapeDescription& d = shapes[static_cast<size_t>(Random::Range(0, static_cast<int>(shapes.size())))];
  std::vector<Ref<Fragment>> fragments(d.Prefixes->size());
  for (size_t k = 0; k < fragments.size(); ++k) {
    const std::string path = "Fragments/" + (*d.Prefixes)[k] + std::to_string(d.SegmentCount);
    GameObject* t = Resources::Load<GameObject>(path);
    Fragment* f = t ? t->GetComponent<Fragment>() : nullptr;
    if (!f) Debug::LogError("ShapeManager: no fragment template \"" + path + "\"");
    // A missing template keeps its null place, so the ring still alternates correctly and leaves
    // gaps at those segments.
    fragments[k] = f;
  }
  return Shape(d.SegmentCount, std::move(fragments));
}

}  // namespace ringfall
