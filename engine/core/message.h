// The argument a named message carries.
#pragma once

#include <string>
#include <variant>

#include "engine/math/vec.h"

namespace engine {

class Object;

// The order must match the alternatives of MessageArg::value, since kind() casts the variant's
// index straight to this enum.
enum class ArgKind { None, Object, Vec2, Vec3, Number, Bool, String };

struct MessageArg {
  std::variant<std::monostate, Object*, Vec2, Vec3, float, bool, std::string> value;

  MessageArg() = default;
  MessageArg(Object* o) : value(o) {}
  MessageArg(Object& o) : value(&o) {}
  MessageArg(Vec2 v) : value(v) {}
  MessageArg(Vec3 v) : value(v) {}
  MessageArg(float f) : value(f) {}
  MessageArg(double f) : value(static_cast<float>(f)) {}
  MessageArg(int i) : value(static_cast<float>(i)) {}
  MessageArg(bool b) : value(b) {}
  // Without this overload a string literal would become a bool, because the built-in
  // pointer-to-bool conversion beats the one to std::string.
  MessageArg(const char* s) : value(std::string(s)) {}
  MessageArg(std::string s) : value(std::move(s)) {}

  ArgKind kind() const { return static_cast<ArgKind>(value.index()); }
};

}  // namespace engine
