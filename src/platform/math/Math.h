/*
 * Small value types, mostly inline, built on the scalar helpers in Mathf; quaternions use Vector3
 * for axes and for the points they rotate, and matrices take both. Rotating a vector and Inverse
 * assume a quaternion of unit length, and products do not restore it. Equality is exact, member by
 * member, so a comparison with tolerance needs Approximately. Default construction gives zero
 * vectors, the identity for quaternions and matrices, and opaque black.
 */
#pragma once
// Vectors, quaternions, colours and matrices in the engine's conventions:
// y is up, a left-handed frame (x right, z forward), Euler angles in degrees
// applied in the order z, then x, then y.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ringfall::platform {

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;
// The smallest normal float, not a rounding tolerance; Approximately uses it only as a floor.
inline constexpr float Epsilon = 1.17549435e-38f;

// min when v < min, else max when v > max; defined even when min > max.
inline float Clamp(float v, float min, float max) { return v < min ? min : (v > max ? max : v); }
inline int Clamp(int v, int min, int max) { return v < min ? min : (v > max ? max : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
// a + b, held at the int range's ends instead of overflowing: counters that reach
// the top stay there.
inline int SaturatingAdd(int a, int b) {
  // The sum of two ints fits in a long long, so it can be compared with the limits before
  // narrowing.
  const long long sum = static_cast<long long>(a) + b;
  constexpr long long kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  return static_cast<int>(sum > kMax ? kMax : sum < kMin ? kMin : sum);
}
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// The reverse of Lerp, also for a falling range: a = 10, b = 0, v = 7.5 gives -2.5 / -10 = 0.25.
// An empty range gives 0 instead of dividing by zero.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.f; }
inline float MoveTowards(float cur, float target, float maxDelta) {
  // Lands exactly on the target instead of stepping past it: 0 to 10 by 3 goes 3, 6, 9, 10. A
  // negative maxDelta would move away from the target.
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
// floor, unlike fmod, wraps negatives upward: -30 over 360 gives 330. Rounding can leave the
// difference just outside the range, hence the clamp; length must be positive.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }
// The shortest signed turn from a to b, in (-180, 180]: 350 to 10 gives Repeat(-340) = 20, and 10
// to 350 gives 340 - 360 = -20.
inline float DeltaAngle(float a, float b) {
  float d = Repeat(b - a, 360.f);
  return d > 180.f ? d - 360.f : d;
}
inline bool Approximately(float a, float b) {
  // The tolerance grows with the values: near 1000 it is 0.001. The Epsilon floor lets 0 equal 0,
  // since the comparison is strict.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.f);
}
// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4. v must
// fit in an int.
inline int RoundToInt(float v) {
  // Banker's rounding, as the engine the game was designed on rounds.
  return static_cast<int>(std::nearbyint(v));
}
// Zero counts as positive, so the result is never 0.
inline float Sign(float v) { return v >= 0.f ? 1.f : -1.f; }
}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr bool operator==(const Vector2&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y); }
  static constexpr Vector2 Zero() { return {0, 0}; }
  static constexpr Vector2 One() { return {1, 1}; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  Vector3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vector3&) const = default;
  // An index other than 0 or 1 reaches z; there is no range check.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  Vector3 Normalized() const {
    float m = Magnitude();
    // A vector too short to have a direction gives zero instead of an unstable quotient, and
    // callers can test for that, as LookRotation does.
    return m > 1e-5f ? *this / m : Vector3{};
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters: Cross(Up, Forward) is Right, and swapping the arguments negates the result.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Down() { return {0, -1, 0}; }
  static constexpr Vector3 Right() { return {1, 0, 0}; }
  static constexpr Vector3 Left() { return {-1, 0, 0}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }
  static constexpr Vector3 Back() { return {0, 0, -1}; }
};
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr bool operator==(const Vector4&) const = default;
};

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

  // a * b turns by b first, then by a; Euler depends on this order.
  constexpr Quaternion operator*(Quaternion q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Needs unit length; two cross products replace two full quaternion products.
  Vector3 operator*(Vector3 v) const {
    // v' = q v q^-1, expanded.
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.f;
    return v + t * w + Vector3::Cross(u, t);
  }
  constexpr bool operator==(const Quaternion&) const = default;
  Quaternion Normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    return m > 0 ? Quaternion{x / m, y / m, z / m, w / m} : Identity();
  }
  // This is the conjugate, which equals the inverse only at unit length.
  static constexpr Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  static Quaternion AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    // A quaternion stores half the angle: 90 degrees about up gives y = w = 0.707.
    float h = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
  }
  // Rotation by z degrees about z, then x about x, then y about y.
  static Quaternion Euler(float ex, float ey, float ez) {
    return AngleAxis(ey, Vector3::Up()) * AngleAxis(ex, Vector3::Right()) * AngleAxis(ez, Vector3::Forward());
  }
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  // Euler angles in [0, 360) that give this rotation back through Euler().
  Vector3 EulerAngles() const;
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float Angle(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, so the sign is dropped; the cap keeps acos in its domain.
    float d = std::min(std::fabs(Dot(a, b)), 1.f);
    // Rounding noise near 1 would show up as a small angle, so angles under about 0.16 degrees
    // read as 0.
    return d > 1.f - 1e-6f ? 0.f : std::acos(d) * 2.f * Mathf::Rad2Deg;
  }
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
};

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  // Alpha is scaled like the other channels, and nothing is clamped to 1.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  static Color Lerp(Color x, Color y, float t) {
    t = Mathf::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  // Hue, saturation and value in [0, 1].
  static Color HSVToRGB(float h, float s, float v);
  static void RGBToHSV(Color c, float& h, float& s, float& v);
  // "#RRGGBB" or "#RRGGBBAA"; false when the text is not such a colour.
  static bool FromHtml(const char* text, Color& out);
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
};

// Column-major 4x4 matrix (m[col*4 + row]) as OpenGL takes it.
struct Matrix4x4 {
  // Each group of four is a column, so the translation sits in m[12] to m[14].
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& operator()(int row, int col) { return m[col * 4 + row]; }
  float operator()(int row, int col) const { return m[col * 4 + row]; }
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;
  Vector3 MultiplyVector(Vector3 v) const;
  static Matrix4x4 Identity() { return {}; }
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  Matrix4x4 Inverse() const;
};

// Inline: every body of the physics is placed through one each step.
inline Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
  float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // Affine matrices give w = 1 and skip the divide, while a projection needs it. At w = 0 the
  // undivided values are returned.
  return w != 0 && w != 1 ? Vector3{x / w, y / w, z / w} : Vector3{x, y, z};
}

}  // namespace ringfall::platform
