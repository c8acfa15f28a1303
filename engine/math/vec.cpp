/*
 * Converts between Euler angles and quaternions, measures and blends rotations, and blends and
 * parses colours. Angles are degrees at the interface and radians inside. The functions share no
 * state, and the rotation code expects unit quaternions.
 */
#include "engine/math/vec.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
// Radians per degree: multiply to go to radians, divide to come back.
constexpr float kDeg = 3.14159265358979f / 180.0f;
}

Quat Quat::FromEuler(Vec3 d) {
  Quat qx{std::sin(d.x * kDeg / 2), 0, 0, std::cos(d.x * kDeg / 2)};
  Quat qy{0, std::sin(d.y * kDeg / 2), 0, std::cos(d.y * kDeg / 2)};
  Quat qz = FromZ(d.z);
  return (qy * qx * qz).Normalized();
}

Vec3 Quat::ToEuler() const {
  // Inverse of FromEuler (y * x * z order).
  float sx = 2 * (w * x - y * z);
  // Rounding can push the sine slightly past 1, where asin would give NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float ax = std::asin(sx);
  float ay = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
  float az = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
  auto wrap = [](float deg) {
    // fmod keeps the sign, so -30 stays -30 and then becomes 330.
    float r = std::fmod(deg, 360.0f);
    return r < 0 ? r + 360.0f : r;
  };
  return {wrap(ax / kDeg), wrap(ay / kDeg), wrap(az / kDeg)};
}

float Quat::ZDegrees() const { return ToEuler().z; }

float Quat::Angle(Quat a, Quat b) {
  // q and -q are the same rotation, hence the absolute value. Angles under about 0.16 degrees come
  // out as 0.
  float d = std::min(std::fabs(Dot(a, b)), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) / kDeg;
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = Dot(a, b);
  // Negating one end keeps the rotation but makes the blend take the shorter arc.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(th) approaches zero, so a normalised straight blend replaces
  // the division by it.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

Color Color::Lerp(Color a, Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Writes out only on success. "#ff8000" gives the bytes 255, 128, 0 and the default alpha 255, so
// about (1, 0.502, 0, 1).
bool Color::FromHex(const char* text, Color& out) {
  if (!text || text[0] != '#') return false;
  size_t n = std::strlen(text + 1);
  if (n != 6 && n != 8) return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < n / 2; ++i) {
    unsigned byte = 0;
    for (int k = 0; k < 2; ++k) {
      char c = text[1 + i * 2 + k];
      unsigned d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return false;
      byte = byte * 16 + d;
    }
    v[i] = byte;
  }
  out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}

}  // namespace engine
