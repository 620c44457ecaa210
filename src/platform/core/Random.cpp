/*
 * Everything here draws on one shared four-word state: ranges, colours, rotations, points and
 * GUIDs all come down to NextUInt. InitState spreads a single seed over those words, and results
 * then repeat only when the same calls follow in the same order, since one extra draw shifts all
 * later ones.
 */
#include "platform/core/Random.h"

#include <cmath>

namespace ringfall::platform {

namespace {
// xoshiro128** : small, fast and good enough for a game.
struct State {
  uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x85A308D3u};
} g_state;

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint32_t SplitMix(uint32_t& x) {
  uint32_t z = (x += 0x9E3779B9u);
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  return z ^ (z >> 16);
}
}  // namespace

void Random::InitState(uint32_t seed) {
  uint32_t x = seed;
  for (auto& v : g_state.s) v = SplitMix(x);
  // With all four words zero, the xors, shifts and rotations in NextUInt would give zeros for
  // ever, so one word is forced to 1.
  if ((g_state.s[0] | g_state.s[1] | g_state.s[2] | g_state.s[3]) == 0) g_state.s[0] = 1;
}

uint32_t Random::NextUInt() {
  uint32_t* s = g_state.s;
  uint32_t result = Rotl(s[1] * 5, 7) * 9;
  uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

int Random::Range(int min, int max) {
  // Returns without drawing, so an empty range leaves the sequence where it was.
  if (max <= min) return min;
  // The 64-bit difference cannot overflow, even from the lowest int to the highest. Range(-3, 4)
  // has span 7, so a draw of 12 gives 12 % 7 = 5 and returns 2.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(NextUInt() % span));
}

float Random::value() {
  // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable.
  return static_cast<float>(NextUInt() >> 8) / 16777215.f;
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

Color Random::ColorHSV(float hMin, float hMax, float sMin, float sMax, float vMin, float vMax) {
  float h = Range(hMin, hMax), s = Range(sMin, sMax), v = Range(vMin, vMax);
  return Color::HSVToRGB(h, s, v);
}

Quaternion Random::rotationUniform() {
  // Shoemake's method.
  float u1 = value(), u2 = value() * 2.f * Mathf::PI, u3 = value() * 2.f * Mathf::PI;
  float a = std::sqrt(1.f - u1), b = std::sqrt(u1);
  return Quaternion{a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)}.Normalized();
}

Vector3 Random::onUnitSphere() {
  float z = Range(-1.f, 1.f), t = value() * 2.f * Mathf::PI;
  // A height drawn evenly from -1 to 1 spreads points evenly over the surface, with no crowding at
  // the poles. The max keeps a negative number, and so a NaN, out of the square root.
  float r = std::sqrt(std::max(0.f, 1.f - z * z));
  return {r * std::cos(t), r * std::sin(t), z};
}

// Volume grows with the cube of the radius, so without the cube root points would crowd the
// centre. A draw of 0.125 gives radius 0.5.
Vector3 Random::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }

std::array<uint8_t, 16> Random::NewGuid() {
  std::array<uint8_t, 16> g{};
  for (int i = 0; i < 4; ++i) {
    // Four draws from the shared state, so making a GUID also moves the game's sequence on.
    uint32_t v = NextUInt();
    for (int k = 0; k < 4; ++k) g[static_cast<size_t>(i * 4 + k)] = static_cast<uint8_t>(v >> (8 * k));
  }
  g[6] = static_cast<uint8_t>((g[6] & 0x0F) | 0x40);  // version 4
  g[8] = static_cast<uint8_t>((g[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return g;
}

}  // namespace ringfall::platform
