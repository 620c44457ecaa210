/*
 * Keeps curve keys sorted by time with no two at the same time: AddKey refuses a duplicate with
 * -1, and AddOrEditKeyFrame then replaces the existing key and returns 1 instead of 0.
 */
#include "levelgen/VelmarUtils.h"

namespace Velmar {

int AnimationCurve::AddKey(const Keyframe& key) {
  for (auto& k : keys)
    if (k.time == key.time) return -1;
  auto it = std::upper_bound(keys.begin(), keys.end(), key.time, [](float t, const Keyframe& k) { return t < k.time; });
  return static_cast<int>(keys.insert(it, key) - keys.begin());
}

int VelmarUtils::AddOrEditKeyFrame(AnimationCurve& curve, const Keyframe& key) {
  if (curve.AddKey(key) != -1) return 0;
  std::vector<Keyframe> keys = curve.keys;
  for (auto& k : keys) {
    if (k.time == key.time) {
      k = key;
      curve.keys = keys;
      return 1;
    }
  }
  return 0;
}

}  // namespace Velmar
