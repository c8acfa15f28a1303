/*
 * Turns JSON values into vectors, colours, rotations, rectangles, template names and object
 * references. A reader that refuses a value returns false with the reason in err; in "return err =
 * ..., false" the comma operator makes false the result. Object references are only queued here,
 * as fixups on the load context, and get their target when those run.
 */
#include "engine/core/field_codec.h"

#include <filesystem>

#include "engine/core/assets.h"

namespace engine {

bool ReadVec2(const Json& j, Vec2& v, std::string& err) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
    return err = "expected [x, y]", false;
  v = {j[0].get<float>(), j[1].get<float>()};
  return true;
}

bool ReadVec3(const Json& j, Vec3& v, std::string& err) {
  if (!j.is_array() || (j.size() != 2 && j.size() != 3)) return err = "expected [x, y] or [x, y, z]", false;
  for (const auto& e : j)
    if (!e.is_number()) return err = "expected numbers", false;
  // A missing z becomes 0: [3, 4] reads as (3, 4, 0).
  v = {j[0].get<float>(), j[1].get<float>(), j.size() == 3 ? j[2].get<float>() : 0.0f};
  return true;
}

bool ReadColor(const Json& j, Color& v, std::string& err) {
  if (j.is_string()) {
    if (Color::FromHex(j.get<std::string>().c_str(), v)) return true;
    return err = "expected a colour \"#rrggbb\" or \"#rrggbbaa\"", false;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    for (const auto& e : j)
      if (!e.is_number()) return err = "expected numbers from 0 to 1", false;
    // Without a fourth number the colour is opaque: [1, 0, 0] reads as (1, 0, 0, 1).
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
    return true;
  }
  return err = "expected a colour", false;
}

bool ReadRotation(const Json& j, Quat& v, std::string& err) {
  if (j.is_number()) {
    v = Quat::FromZ(j.get<float>());
    return true;
  }
  Vec3 e;
  // ReadVec3 also takes two numbers, so [x, y] passes with no turn about z. Its own reason is
  // replaced by one that mentions the single-number form.
  if (!ReadVec3(j, e, err)) return err = "expected degrees about z, or [x, y, z] degrees", false;
  v = Quat::FromEuler(e);
  return true;
}

bool ReadRect(const Json& j, Rect& v, std::string& err) {
  if (!j.is_array() || j.size() != 4) return err = "expected [x, y, width, height]", false;
  for (const auto& e : j)
    if (!e.is_number()) return err = "expected numbers", false;
  v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
  return true;
}

bool FieldCodec<TemplateRef>::Read(const Json& j, TemplateRef& v, LoadContext&, std::string& err) {
  if (j.is_null()) {
    v.name.clear();
    return true;
  }
  if (!j.is_string()) return err = "expected a template name", false;
  v.name = j.get<std::string>();
  // Checked while the field is read, so a wrong name fails the load and not a later use of the
  // template.
  if (!Assets::Exists(Assets::TemplatePath(v.name)))
    return err = "no template \"" + v.name + "\"", false;
  return true;
}

bool FieldCodec<Handle<Object>>::Read(const Json& j, Handle<Object>& v, LoadContext& ctx, std::string& err) {
  if (j.is_null()) {
    v.reset();
    return true;
  }
  if (!j.is_string()) return err = "expected an object path", false;
  std::string path = j.get<std::string>();
  // The fixup keeps plain pointers to the field and the context, so both must stay where they are
  // until it has run. The place is copied instead, since ctx.where may name another field by then.
  Handle<Object>* target = &v;
  LoadContext* c = &ctx;
  ctx.fixups.push_back([target, path, c, where = ctx.where](std::string& e) {
    Object* o = c->resolve(path);
    if (!o) return e = LoadContext::At(where, "no object at \"" + path + "\""), false;
    *target = o;
    return true;
  });
  return true;
}

}  // namespace engine
