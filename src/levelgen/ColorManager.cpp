/*
 * Holds the current theme index and the manager that Instance hands out. Awake registers the
 * manager together with the engine's run number, RandomColor picks an index, and both getters read
 * their lists at that same index, so background and tower stay matched.
 */
#include "levelgen/ColorManager.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/log/Debug.h"

namespace ringfall {

using namespace platform;

namespace {
struct Live {
  uint64_t run = 0;
  Ref<ColorManager> manager;
};
Live& live() {
  static Live l;
  return l;
}

PairGradientColor Pick(const std::vector<PairGradientColor>& list, int index, const char* which) {
  if (index < 0 || index >= static_cast<int>(list.size())) {
    Debug::LogError(std::string("ColorManager: no ") + which + " colour pair " + std::to_string(index));
    return {Color::White(), Color::White()};
  }
  return list[static_cast<size_t>(index)];
}
}  // namespace

ColorManager* ColorManager::Instance() {
  // A manager recorded in an earlier run is not handed out.
  if (!Engine::HasCurrent() || live().run != Engine::Current().RunId()) return nullptr;
  return live().manager.Get();
}

void ColorManager::Awake() {
  live().run = Engine::Current().RunId();
  live().manager = this;
}

void ColorManager::OnDestroy() {
  // Another manager may have registered since; its record must stay.
  if (Instance() == this) live().manager = nullptr;
}

void ColorManager::RandomColor() {
  // With 5 background pairs and 3 tower pairs count is 3: the shorter list sets the bound.
  const int count = static_cast<int>(std::min(listBackgroundColor.size(), listStackColor.size()));
  currentIndex = Random::Range(0, count);
}

PairGradientColor ColorManager::GetBgGradient() const { return Pick(listBackgroundColor, currentIndex, "background"); }
PairGradientColor ColorManager::GetStackGradient() const { return Pick(listStackColor, currentIndex, "tower"); }

}  // namespace ringfall
