// A material for the low-level drawing pass: a colour (with alpha) that its one pass draws with.
// In a scene: { "color": "#00000080" }, or null for none.
#pragma once

#include "engine/core/field_codec.h"
#include "engine/math/vec.h"

namespace engine {

struct Material {
  bool set = false;
  Color color = Color::white();
  int renderQueue = 3000;
  explicit operator bool() const { return set; }
};

template <>
struct FieldCodec<Material> {
  static bool Read(const Json& j, Material& m, LoadContext&, std::string& err) {
    if (j.is_null()) {
      m = Material{};
      return true;
    }
    if (!j.is_object() || !j.contains("color")) return err = "a material is {\"color\": \"#rrggbbaa\"} or null", false;
    if (!ReadColor(j["color"], m.color, err)) return false;
    if (j.contains("renderQueue")) {
      if (!j["renderQueue"].is_number_integer()) return err = "renderQueue is an integer", false;
      m.renderQueue = j["renderQueue"].get<int>();
    }
    m.set = true;
    return true;
  }
};

}  // namespace engine
