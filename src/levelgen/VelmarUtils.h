#pragma once
// Random choice from collections, and a few conversions.
#include <algorithm>
#include <array>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Random.h"
#include "platform/math/Math.h"

namespace Velmar {

// A key frame of an animation curve: a value at a time.
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0, outTangent = 0;
};

// A time-ordered list of key frames.
class AnimationCurve {
 public:
  // -1 (and no change) when a key with the same time exists, else its index.
  int AddKey(const Keyframe& key);
  std::vector<Keyframe> keys;
};

namespace detail {
template <class T, class = void>
struct HasSize : std::false_type {};
template <class T>
struct HasSize<T, std::void_t<decltype(std::declval<const T&>().size())>> : std::true_type {};
}  // namespace detail

class VelmarUtils {
 public:
  // n = clamp(elementsCount, 0, count) distinct elements of `list`, in random order.
  template <class Seq>
  static auto GetRandomElements(const Seq& list, int elementsCount) {
    using T = std::decay_t<decltype(*std::begin(list))>;
    struct Keyed {
      std::array<uint8_t, 16> key;
      const T* value;
    };
    std::vector<Keyed> keyed;
    for (const auto& v : list) keyed.push_back({ringfall::platform::Random::NewGuid(), &v});
    int n = ringfall::platform::Mathf::Clamp(elementsCount, 0, static_cast<int>(keyed.size()));
    // Ordering by fresh random GUIDs is a uniform shuffle.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::vector<T> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(*keyed[static_cast<size_t>(i)].value);
    return out;
  }

  // One element at random; the empty value of T (nothing, or 0) for an empty list.
  template <class Seq>
  static auto GetRandomElement(const Seq& list) {
    using T = std::decay_t<decltype(*std::begin(list))>;
    auto one = GetRandomElements(list, 1);
    return one.empty() ? T{} : one.front();
  }

  // True when absent (null pointer) or when it holds no element.
  template <class Seq>
  static bool IsNullOrEmpty(const Seq* enumerable) {
    if (!enumerable) return true;
    if constexpr (detail::HasSize<Seq>::value)
      return static_cast<long long>(enumerable->size()) <= 0;
    else
      return std::begin(*enumerable) == std::end(*enumerable);
  }
  template <class Seq>
  static bool IsNullOrEmpty(const Seq& enumerable) {
    return IsNullOrEmpty(&enumerable);
  }

  // True when a uniform random float of [0, 99.99] is below `percent`.
  static bool RandomPercentage(float percent) { return ringfall::platform::Random::Range(0.f, 99.99f) < percent; }

  static double ToRadians(double val) { return val * 0.01745329238474369; }
  static float ToRadians(float val) { return val * 0.0174532924f; }

  // 0 when added; 1 when a key at the same time was replaced instead; 0 when that key is not found.
  static int AddOrEditKeyFrame(AnimationCurve& curve, const Keyframe& key);
};

class MathUtils {
 public:
  // Into [0, 360]: below 0 adds 360, above 360 takes 360 away; 360 stays 360.
  static float Clamp360(float angle) {
    while (angle < 0.f) angle += 360.f;
    while (angle > 360.f) angle -= 360.f;
    return angle;
  }
};

}  // namespace Velmar

namespace ringfall {
using Velmar::MathUtils;
using Velmar::VelmarUtils;
}  // namespace ringfall
