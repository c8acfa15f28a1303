// A 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty. Skeleton poses and the
// placement of interface elements are both built from these.
#pragma once

#include <cmath>

#include "engine/math/vec.h"

namespace engine {

struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  // Translate, then rotate (degrees, counter-clockwise), then scale: the usual bone order.
  static Affine2D FromTRS(float x, float y, float degrees, float sx, float sy) {
    float r = degrees * 3.14159265358979f / 180.0f;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
  }
  static Affine2D Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2D Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static Affine2D RotateDegrees(float deg) {
    float r = deg * 3.14159265f / 180, cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
  }

  Affine2D operator*(const Affine2D& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // False (and out untouched) when the transform squashes the plane to a line or is not finite.
  bool Invert(Affine2D& out) const {
    float det = a * d - b * c;
    if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return false;
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    out = {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    return true;
  }

  Vec2 position() const { return {tx, ty}; }
  // Angle of the x axis, in degrees.
  float rotation() const { return std::atan2(b, a) * 180.0f / 3.14159265358979f; }
  float scaleX() const { return std::sqrt(a * a + b * b); }
  // Signed: negative when the transform mirrors.
  float scaleY() const {
    float sx = scaleX();
    return sx > 1e-12f ? (a * d - b * c) / sx : 0.0f;
  }
  // How much one unit grows vertically (for sizing text).
  float VerticalScale() const { return std::sqrt(c * c + d * d); }
};

}  // namespace engine
