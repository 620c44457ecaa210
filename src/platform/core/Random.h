#pragma once
// The engine's one random source. Seeded once per run (the --seed option), so
// the same seed and the same input give the same game.
#include <array>
#include <cstdint>

#include "platform/math/Math.h"

namespace ringfall::platform {

class Random {
 public:
  static void InitState(uint32_t seed);
  // [min, max): returns min when max <= min.
  static int Range(int min, int max);
  // [min, max], both ends possible.
  static float Range(float min, float max);
  // [0, 1], both ends possible.
  static float value();
  // Saturation and value in [0.5, 1] unless given; alpha 1.
  static Color ColorHSV(float hueMin = 0.f, float hueMax = 1.f, float satMin = 0.f, float satMax = 1.f,
                        float valMin = 0.f, float valMax = 1.f);
  static Quaternion rotationUniform();
  static Vector3 insideUnitSphere();
  static Vector3 onUnitSphere();
  // A version-4 GUID as 16 bytes.
  static std::array<uint8_t, 16> NewGuid();
  static uint32_t NextUInt();
};

}  // namespace ringfall::platform
