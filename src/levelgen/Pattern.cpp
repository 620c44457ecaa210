/*
 * Builds a block of rings and marks their fragments. CreatePattern stores the level and the ring
 * count before it calls InitPattern, because the generators read both; each generator then works
 * out position lists and hands one to SetupLayer for every ring that BuildLayer returns. A ring
 * that can't be built is skipped, yet numberLayer still reports the full count drawn.
 */
#include "levelgen/Pattern.h"

#include <numeric>

#include "levelgen/Level.h"
#include "levelgen/VelmarUtils.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/log/Debug.h"

namespace ringfall {

using namespace platform;

void Pattern::CreatePattern(Level* lvl, int maxNumberLayer) {
  level = lvl;
  // Bounds of 8 and 15 give 8 to 14 rings; 8 and 8 give exactly 8.
  numberLayer_ = Random::Range(minLength, maxNumberLayer);
  InitPattern();
}

int Pattern::SegmentCount() const {
  Level* l = level.Get();
  return l ? l->shape.SegmentCount : 0;
}

Layer* Pattern::BuildLayer() {
  Level* l = level.Get();
  if (!l) {
    Debug::LogError("Pattern: " + gameObject()->name() + " has no level to build for");
    return nullptr;
  }
  GameObject* tmpl = Resources::Load<GameObject>("Layers/LayerPrefab");
  if (!tmpl || !tmpl->GetComponent<Layer>()) {
    Debug::LogError("Pattern: no ring template \"Layers/LayerPrefab\"");
    return nullptr;
  }
  // The ring is filled while it is still a root object, because CreateLayer can skip its placement
  // fix-up only for a ring without a parent; it moves under the pattern afterwards.
  Layer* ring = Instantiate(tmpl)->GetComponent<Layer>();
  ring->CreateLayer(l->shape);
  ring->transform()->SetParent(transform(), true);
  return ring;
}

void PatternBlank::InitPattern() {
  // Drawn once before the loop, so the obstacles line up in one column through the block.
  const std::vector<int> obstacle{Random::Range(0, SegmentCount())};
  for (int j = 0; j < numberLayer_; ++j)
    if (Layer* ring = BuildLayer()) ring->SetupLayer(obstacle, FragmentType::Obstacle);
}

void PatternXenKe::InitPattern() {
  std::vector<int> even;
  // With an odd segment count the last and first positions are both even, so two Glass fragments
  // meet there.
  for (int p = 0; p < SegmentCount(); p += 2) even.push_back(p);
  for (int j = 0; j < numberLayer_; ++j)
    if (Layer* ring = BuildLayer()) ring->SetupLayer(even, FragmentType::Glass);
}

void PatternLane::BuildLanes(FragmentType laneType) {
  const int s = SegmentCount();
  std::vector<int> full(static_cast<size_t>(std::max(s, 0)));
  std::iota(full.begin(), full.end(), 0);
  // At least one position is never a lane.
  std::vector<int> lanes = VelmarUtils::GetRandomElements(full, Mathf::Clamp(numberLane, 0, s - 1));
  int counter = 0, direction = 1;
  for (int j = 0; j < numberLayer_; ++j) {
    Layer* ring = BuildLayer();
    // The shift comes before the ring is set up: with sameRotLayer 3, rings 0 to 2 share one
    // placement and ring 3 is the first one moved.
    if (sameRotLayer > 0 && counter >= sameRotLayer) {
      // The shifts add up: the lanes drift a little further at every shift.
      if (s > 0)
        for (int& p : lanes) p = ((p - deviationRot * direction) % s + s) % s;
      counter = 0;
      if (deviationType == LayerDeviationType::Zikzak) direction = -direction;
    }
    if (ring) {
      if (isInterleaved && j % 2 == 1)
        ring->SetupLayer(full, FragmentType::Glass);
      else
        ring->SetupLayer(lanes, laneType);
    }
    ++counter;
  }
}

void PatternCustomLoop::InitPattern() {
  if (!data) return;
  if (data->layers.empty()) {
    Debug::LogError("PatternCustomLoop: " + gameObject()->name() + " has a layout asset without layouts");
    return;
  }
  const int s = SegmentCount();
  std::vector<std::vector<int>> lists;
  lists.reserve(data->layers.size());
  for (const CustomLayer& c : data->layers) {
    std::vector<int> glass;
    glass.reserve(10);
    for (int idx = 0; idx < s; ++idx) {
      const bool listed = idx < static_cast<int>(c.fragments.size());
      // With 6 segments, a layout of 1, 0, 1, 0 and additionalGlass on, positions 0, 2, 4 and 5
      // become Glass. Entries past the segment count are ignored.
      if (listed ? c.fragments[static_cast<size_t>(idx)] == 1 : additionalGlass) glass.push_back(idx);
    }
    lists.push_back(std::move(glass));
  }
  for (int j = 0; j < numberLayer_; ++j)
    if (Layer* ring = BuildLayer()) ring->SetupLayer(lists[static_cast<size_t>(j) % lists.size()], FragmentType::Glass);
}

}  // namespace ringfall
