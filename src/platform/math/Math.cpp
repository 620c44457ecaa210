/*
 * Converts rotations between quaternions, Euler angles and axes, converts colours, and builds,
 * multiplies and inverts matrices. Matrices act on column vectors, so the right-hand factor of a
 * product applies first. EulerAngles and LookRotation normalise what they work on, while TRS uses
 * its quaternion as given. Some degenerate input gets a fixed answer, such as the identity for a
 * zero forward vector or a singular matrix.
 */
#include "platform/math/Math.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace ringfall::platform {

namespace {
float Wrap360(float deg) {
  deg = std::fmod(deg, 360.f);
  if (deg < 0) deg += 360.f;
  // A tiny negative such as -1e-6 plus 360 rounds to exactly 360 in a float; this brings it to 0
  // and keeps the range [0, 360).
  if (deg >= 360.f) deg -= 360.f;
  return deg;
}
}  // namespace

Vector3 Quaternion::EulerAngles() const {
  // Inverse of Euler(): R = Ry * Rx * Rz.
  Quaternion q = Normalized();
  float sinx = 2.f * (q.w * q.x - q.y * q.z);
  // Rounding can push the sine just past 1, where asin returns NaN.
  sinx = std::clamp(sinx, -1.f, 1.f);
  float ex, ey, ez;
  if (std::fabs(sinx) > 0.99999f) {
    // Gimbal lock: put all of the yaw into y.
    ex = std::copysign(90.f, sinx);
    // With the pitch at 90 degrees, yaw and roll turn about the same axis, so only their
    // combination can be recovered; the usual atan2 arguments would both be near zero.
    ey = std::atan2(2.f * (q.w * q.y - q.x * q.z), 1.f - 2.f * (q.y * q.y + q.z * q.z)) * Mathf::Rad2Deg;
    ez = 0.f;
  } else {
    ex = std::asin(sinx) * Mathf::Rad2Deg;
    ey = std::atan2(2.f * (q.x * q.z + q.w * q.y), 1.f - 2.f * (q.x * q.x + q.y * q.y)) * Mathf::Rad2Deg;
    ez = std::atan2(2.f * (q.x * q.y + q.w * q.z), 1.f - 2.f * (q.x * q.x + q.z * q.z)) * Mathf::Rad2Deg;
  }
  return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  float d = Dot(a, b);
  if (d < 0) {
    // q and -q are the same rotation; flipping b takes the shorter way round.
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Near-equal rotations bring sin(th) close to zero, so blend linearly instead of dividing by it,
  // then restore unit length.
  if (d > 0.9995f) {
    Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  // With th at 60 degrees and t at 0.5, both weights are 0.5 / 0.866 = 0.577, which keeps the
  // result at unit length.
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() < 1e-10f) return Identity();
  Vector3 r = Vector3::Cross(up, f).Normalized();
  // Looking straight up or down with the default up leaves no cross product, so the x axis serves
  // as right.
  if (r.SqrMagnitude() < 1e-10f) r = Vector3::Right();
  Vector3 u = Vector3::Cross(f, r);
  // Rotation matrix with columns r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quaternion q;
  // Each branch divides by four times one quaternion component: w when the trace is positive,
  // otherwise the one matching the largest diagonal entry. That keeps s well away from zero, where
  // the divisions would lose precision.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.f) * 2.f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Color Color::HSVToRGB(float h, float s, float v) {
  // Hue wraps round: 1.25 and -0.75 both become 0.25.
  h = h - std::floor(h);
  float c = v * s;
  float hp = h * 6.f;
  float x = c * (1.f - std::fabs(std::fmod(hp, 2.f) - 1.f));
  float r = 0, g = 0, b = 0;
  // For h = 0.25, hp is 1.5 and x is c / 2, so sector 1 gives r = c / 2 and g = c. A tiny negative
  // hue can round to hp = 6, which % 6 folds back to sector 0.
  switch (static_cast<int>(hp) % 6) {
    case 0:
      r = c, g = x;
      break;
    case 1:
      r = x, g = c;
      break;
    case 2:
      g = c, b = x;
      break;
    case 3:
      g = x, b = c;
      break;
    case 4:
      r = x, b = c;
      break;
    default:
      r = c, b = x;
      break;
  }
  float m = v - c;
  return {r + m, g + m, b + m, 1.f};
}

void Color::RGBToHSV(Color c, float& h, float& s, float& v) {
  float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  v = mx;
  float d = mx - mn;
  s = mx > 0 ? d / mx : 0;
  if (d <= 0) {
    h = 0;
    return;
  }
  if (mx == c.r)
    h = std::fmod((c.g - c.b) / d, 6.f);
  else if (mx == c.g)
    h = (c.b - c.r) / d + 2.f;
  else
    h = (c.r - c.g) / d + 4.f;
  h /= 6.f;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6 = -0.083, which becomes
  // 0.917.
  if (h < 0) h += 1.f;
}

bool Color::FromHtml(const char* text, Color& out) {
  if (!text || text[0] != '#') return false;
  size_t n = std::strlen(text + 1);
  if (n != 6 && n != 8) return false;
  // Alpha stays opaque when only six digits are given.
  unsigned vals[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < n / 2; ++i) {
    char buf[3] = {text[1 + 2 * i], text[2 + 2 * i], 0};
    // strtoul would accept a sign or a space, so both characters are checked first. A failure here
    // leaves out untouched.
    if (!std::isxdigit(static_cast<unsigned char>(buf[0])) || !std::isxdigit(static_cast<unsigned char>(buf[1])))
      return false;
    vals[i] = static_cast<unsigned>(std::strtoul(buf, nullptr, 16));
  }
  out = {vals[0] / 255.f, vals[1] / 255.f, vals[2] / 255.f, vals[3] / 255.f};
  return true;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int rr = 0; rr < 4; ++rr) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += (*this)(rr, k) * o(k, c);
      r(rr, c) = s;
    }
  return r;
}

// For directions: the translation column is left out, while rotation and scale still apply.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// Scales first, then rotates, then moves: each of the first three columns is a rotated axis times
// its scale. q must have unit length, or the rotation part is distorted.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
  Matrix4x4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r(0, 0) = (1 - 2 * (yy + zz)) * s.x;
  r(1, 0) = (2 * (xy + wz)) * s.x;
  r(2, 0) = (2 * (xz - wy)) * s.x;
  r(0, 1) = (2 * (xy - wz)) * s.y;
  r(1, 1) = (1 - 2 * (xx + zz)) * s.y;
  r(2, 1) = (2 * (yz + wx)) * s.y;
  r(0, 2) = (2 * (xz + wy)) * s.z;
  r(1, 2) = (2 * (yz - wx)) * s.z;
  r(2, 2) = (1 - 2 * (xx + yy)) * s.z;
  r(0, 3) = t.x;
  r(1, 3) = t.y;
  r(2, 3) = t.z;
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zn, float zf) {
  // Left-handed view space looking down +z, mapped to OpenGL clip space.
  Matrix4x4 r;
  float f = 1.f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
  r(0, 0) = f / aspect;
  r(1, 1) = f;
  // Depth after the divide by w runs from -1 at zn to 1 at zf. With zn = 1 and zf = 3 the two
  // terms are 2 and -3: z = 1 gives (2 - 3) / 1 = -1, and z = 3 gives (6 - 3) / 3 = 1.
  r(2, 2) = (zf + zn) / (zf - zn);
  r(2, 3) = -2.f * zf * zn / (zf - zn);
  // Copies view z into w for that divide; the 1 left by the identity in the last cell has to go.
  r(3, 2) = 1.f;
  r(3, 3) = 0.f;
  return r;
}

// Maps the box to -1..1 on each axis: with l = 0 and rt = 10, x = 10 gives 0.2 * 10 - 1 = 1.
// Opposite sides must differ, since their differences are divisors.
Matrix4x4 Matrix4x4::Ortho(float l, float rt, float b, float t, float zn, float zf) {
  Matrix4x4 r;
  r(0, 0) = 2.f / (rt - l);
  r(1, 1) = 2.f / (t - b);
  r(2, 2) = 2.f / (zf - zn);
  r(0, 3) = -(rt + l) / (rt - l);
  r(1, 3) = -(t + b) / (t - b);
  r(2, 3) = -(zf + zn) / (zf - zn);
  return r;
}

Matrix4x4 Matrix4x4::Inverse() const {
  // General 4x4 inverse (cofactor expansion).
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];
  // inv is still undivided here; its first row times the first column of a gives the determinant.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4x4 r;
  // A matrix that flattens space, such as one with a zero scale on one axis, has no inverse and
  // gives the identity.
  if (det == 0) return r;
  det = 1.f / det;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
  return r;
}

}  // namespace ringfall::platform
