// A transform's world values worked out from the local ones alone, the way every level of the
// hierarchy applies its own placement: what anything kept from a transform is checked against.
#pragma once

#include "engine/core/object.h"

namespace testing_support {

inline engine::Vec3 FreshPoint(const engine::Transform& t, engine::Vec3 p) {
  engine::Vec3 local = t.localPosition() + t.localRotation() * engine::Vec3::Scale(t.localScale(), p);
  return t.parent() ? FreshPoint(*t.parent(), local) : local;
}
inline engine::Vec3 FreshPosition(const engine::Transform& t) {
  return t.parent() ? FreshPoint(*t.parent(), t.localPosition()) : t.localPosition();
}
inline engine::Quat FreshRotation(const engine::Transform& t) {
  return t.parent() ? (FreshRotation(*t.parent()) * t.localRotation()).Normalized() : t.localRotation();
}
inline engine::Vec3 FreshScale(const engine::Transform& t) {
  return t.parent() ? engine::Vec3::Scale(FreshScale(*t.parent()), t.localScale()) : t.localScale();
}

}  // namespace testing_support
