/*
 * Stacks a level's rings into a tower and moves a window of active rings down it as they are
 * broken. Init needs the rings already under the level with their fragment types set, because only
 * Glass fragments take the theme colour. After it, TopVisible and BottomVisible index Layers, and
 * breaking the top ring wakes the next one below the window.
 */
#include "levelgen/Level.h"

#include <algorithm>
#include <cmath>

#include "foundation/Config.h"
#include "levelgen/ColorManager.h"
#include "platform/core/Random.h"
#include "platform/log/Debug.h"
#include "platform/scene/GameObject.h"

namespace ringfall {

using namespace platform;

void Level::Init() {
  Layers.clear();
  Layers.reserve(100);
  // Patterns are the level's children in creation order and hold their rings top
  // down, so this walk meets the rings from the top; the stack runs bottom up.
  for (Transform* pattern : transform()->Children())
    for (Transform* ring : pattern->Children())
      if (auto* layer = ring->gameObject()->GetComponent<Layer>()) Layers.emplace_back(layer);
  std::reverse(Layers.begin(), Layers.end());

  Height = 0.f;
  const int wave = Random::Range(0, 2);
  const int phase = Random::Range(0, 10);
  const Config* cfg = Config::Instance();
  // Degrees of turn added per ring: with the defaults 90 / 20 = 4.5, so ring 10 stands at 45.
  const float turn = cfg->RotationSpeed / cfg->SmashSpeed;
  ColorManager* colors = ColorManager::Instance();
  PairGradientColor g;
  if (colors)
    g = colors->GetStackGradient();
  else
    Debug::LogError("Level: no colour manager in the scene; the rings keep their material colours");

  const int n = static_cast<int>(Layers.size());
  float factor = 1.f;
  for (int i = 0; i < n; ++i) {
    Layer* ring = Layers[static_cast<size_t>(i)].Get();
    if (!ring) continue;
    factor = 1.f;
    if (wave == 0)
      factor = 1.f + LayerOverDistanceScale * std::sin(static_cast<float>(phase + i) * LayerOverDistanceStep);
    GameObject* go = ring->gameObject();
    Transform* t = ring->transform();
    go->SetActive(false);
    t->SetPosition({0.f, cfg->LayerStep * static_cast<float>(i), 0.f});
    t->SetLocalScale({factor, cfg->LayerThickness, factor});
    t->SetLocalEulerAngles({0.f, turn * static_cast<float>(i), 0.f});
    Height += cfg->LayerStep;
    // Must come before SetColor, which walks the fragment list collected here.
    ring->Init();
    go->SetName("Layer_" + std::to_string(i));
    if (colors) {
      // Blend weight: 1 at the bottom ring, which gets color2, and 1/n at the top, close to
      // color1; with 50 rings the top has 0.02.
      const float f = static_cast<float>(n - i) / static_cast<float>(n);
      const Color& a = g.color1;
      const Color& b = g.color2;
      ring->SetColor({a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f});
    }
    go->SetActive(false);
  }

  TopVisible = n - 1;
  BottomVisible = std::max(n - kVisibleLayers, 0);
  // Top first: the top rings were made first, and waking them in the order they
  // were made keeps the engine's frame lists in order without reshuffling.
  for (int i = TopVisible; i >= BottomVisible; --i)
    if (Layer* ring = Layers[static_cast<size_t>(i)].Get()) ring->gameObject()->SetActive(true);

  if (GameObject* stage = StageLayer.Get()) {
    stage->transform()->SetLocalScale({8.f * factor, cfg->LayerThickness, 8.f * factor});
    stage->transform()->SetPosition({0.f, -cfg->LayerStep, 0.f});
  } else {
    Debug::LogError("Level: the level template has no base platform (StageLayer)");
  }
}

// With the defaults and 50 rings, ring 49 stands at 44.1 and its top surface at 44.4. Without a
// top ring the answer is 0.
float Level::BouncePositionY() const {
  Layer* top = TopLayer();
  return top ? top->PositionY() : 0.f;
}

Layer* Level::TopLayer() const {
  if (TopVisible < 0 || TopVisible >= static_cast<int>(Layers.size())) return nullptr;
  return Layers[static_cast<size_t>(TopVisible)].Get();
}

void Level::BreakTopLayer(Transform* garbage, const SoundEffect& play) {
  if (TopVisible < 0 || TopVisible >= static_cast<int>(Layers.size())) return;
  if (Layer* top = Layers[static_cast<size_t>(TopVisible)].Get()) top->Break(garbage);
  // The top ring is the last element, so the indices of the rings below stay valid.
  Layers.erase(Layers.begin() + TopVisible);
  // After the last ring breaks, TopVisible stays 0 over an empty list, and the range checks then
  // report no ring.
  if (TopVisible > 0) {
    --TopVisible;
    --BottomVisible;
    // Negative once the window has reached ring 0: nothing is left to wake.
    if (BottomVisible >= 0)
      if (Layer* next = Layers[static_cast<size_t>(BottomVisible)].Get()) next->gameObject()->SetActive(true);
  }
  if (play) play("hop", 1.0f);
}

}  // namespace ringfall
