#pragma once
// A headless run with the authored tower content registered and a colour manager
// in the scene, plus helpers to build rings and read their fragment types.
#include <string>
#include <vector>

#include "content/Tower.h"
#include "levelgen/ColorManager.h"
#include "levelgen/Layer.h"
#include "levelgen/Level.h"
#include "levelgen/Pattern.h"
#include "levelgen/Shape.h"
#include "platform/core/Resources.h"
#include "support/EngineFixture.h"

namespace ringfall::testing {

class TowerTest : public EngineTest {
 protected:
  // Every run with the tower's content and colours.
  void PrepareRun() override {
    content::RegisterTower(engine->resources());
    colors = platform::CreateObject("ColorManager")->AddComponent<ColorManager>();
    content::ApplyColorThemes(*colors);
  }

  // A shape of `n` segments filled with the content templates of the given prefixes
  // at `templateCount` segments (they need not match n: only placement is tested then).
  Shape ShapeOf(int n, std::vector<std::string> prefixes = {"Slab"}, int templateCount = 0) {
    std::vector<platform::Ref<Fragment>> f;
    for (auto& p : prefixes) {
      auto* t = platform::Resources::Load<platform::GameObject>("Fragments/" + p +
                                                                std::to_string(templateCount ? templateCount : n));
      f.emplace_back(t ? t->GetComponent<Fragment>() : nullptr);
    }
    return Shape(n, f);
  }
  // A ring from the ring template, filled from `shape`, woken up.
  Layer* NewRing(const Shape& shape) {
    auto* ring = platform::Instantiate(platform::Resources::Load<platform::GameObject>("Layers/LayerPrefab"))
                     ->GetComponent<Layer>();
    ring->CreateLayer(shape);
    ring->gameObject()->SetActive(true);
    return ring;
  }
  // '.' Glass, '#' Obstacle, in fragment order.
  static std::string Types(const Layer& ring) {
    std::string s;
    for (auto& f : ring.Fragments()) s += f->Type == FragmentType::Glass ? '.' : '#';
    return s;
  }
  // The rings a pattern copy built, in build order (highest first).
  static std::vector<Layer*> Rings(const Pattern& p) {
    std::vector<Layer*> out;
    for (auto* t : p.transform()->Children())
      if (auto* l = t->gameObject()->GetComponent<Layer>()) out.push_back(l);
    return out;
  }
  // An empty level from the level template with `shape`, in the scene.
  Level* NewLevel(const Shape& shape) {
    auto* level = platform::Instantiate(platform::Resources::Load<platform::GameObject>("Layers/LevelPrefab"))
                      ->GetComponent<Level>();
    level->shape = shape;
    return level;
  }
  // A pattern copy of kind T under `level`, configured by `setup`, built with exactly `rings` rings.
  template <class T, class F>
  T* BuildPattern(Level* level, int rings, F setup) {
    auto* go = platform::CreateObject("Pattern", level->transform());
    T* p = go->template AddComponent<T>();
    setup(*p);
    p->minLength = rings;
    p->CreatePattern(level, rings);
    return p;
  }

  ColorManager* colors = nullptr;
};

}  // namespace ringfall::testing
