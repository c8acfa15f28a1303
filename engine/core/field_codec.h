// Reading scene-settable fields from JSON. Each field type has a FieldCodec; references to other
// objects are resolved after the whole file has been built (see LoadContext).
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {

using Json = nlohmann::json;

// What a file being loaded offers its fields: the file's name for messages, and the lookup of an
// object path ("Canvas/Slider") within that file.
struct LoadContext {
  std::string file;
  std::function<Object*(const std::string& path)> resolve;
  // Steps that need every object of the file: object references. Each returns false with a reason.
  std::vector<std::function<bool(std::string& error)>> fixups;
  // The object path and field being read ("Canvas/Play: Button.onClick"), for the fixups' reasons.
  std::string where;
  // A fixup's reason, led by where the reference was written.
  static std::string At(const std::string& where, const std::string& reason) {
    return where.empty() ? reason : where + ": " + reason;
  }
};

// The name of a template under assets/templates/, set in a scene.
struct TemplateRef {
  std::string name;
  bool empty() const { return name.empty(); }
};

// Names of an enumeration's values, by value, for scenes that spell them out.
template <class E>
struct EnumNames {
  static inline std::vector<std::string> names;
};
#define ZV_ENUM_NAMES(E, ...) \
  static const bool zv_enum_names_##E = (::engine::EnumNames<E>::names = {__VA_ARGS__}, true)

template <class M, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static bool Read(const Json& j, bool& v, LoadContext&, std::string& err) {
    if (!j.is_boolean()) return err = "expected true or false", false;
    v = j.get<bool>();
    return true;
  }
};

template <>
struct FieldCodec<int> {
  static bool Read(const Json& j, int& v, LoadContext&, std::string& err) {
    if (!j.is_number_integer()) return err = "expected an integer", false;
    v = j.get<int>();
    return true;
  }
};

template <>
struct FieldCodec<float> {
  static bool Read(const Json& j, float& v, LoadContext&, std::string& err) {
    if (!j.is_number()) return err = "expected a number", false;
    v = j.get<float>();
    return true;
  }
};

template <>
struct FieldCodec<double> {
  static bool Read(const Json& j, double& v, LoadContext&, std::string& err) {
    if (!j.is_number()) return err = "expected a number", false;
    v = j.get<double>();
    return true;
  }
};

template <>
struct FieldCodec<std::string> {
  static bool Read(const Json& j, std::string& v, LoadContext&, std::string& err) {
    if (!j.is_string()) return err = "expected a string", false;
    v = j.get<std::string>();
    return true;
  }
};

bool ReadVec2(const Json& j, Vec2& v, std::string& err);
bool ReadVec3(const Json& j, Vec3& v, std::string& err);
bool ReadColor(const Json& j, Color& v, std::string& err);
bool ReadRotation(const Json& j, Quat& v, std::string& err);
bool ReadRect(const Json& j, Rect& v, std::string& err);

template <>
struct FieldCodec<Vec2> {
  static bool Read(const Json& j, Vec2& v, LoadContext&, std::string& err) { return ReadVec2(j, v, err); }
};
template <>
struct FieldCodec<Vec3> {
  static bool Read(const Json& j, Vec3& v, LoadContext&, std::string& err) { return ReadVec3(j, v, err); }
};
template <>
struct FieldCodec<Color> {
  static bool Read(const Json& j, Color& v, LoadContext&, std::string& err) { return ReadColor(j, v, err); }
};
template <>
struct FieldCodec<Quat> {
  static bool Read(const Json& j, Quat& v, LoadContext&, std::string& err) { return ReadRotation(j, v, err); }
};
template <>
struct FieldCodec<Rect> {
  static bool Read(const Json& j, Rect& v, LoadContext&, std::string& err) { return ReadRect(j, v, err); }
};

template <>
struct FieldCodec<TemplateRef> {
  static bool Read(const Json& j, TemplateRef& v, LoadContext&, std::string& err);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static bool Read(const Json& j, E& v, LoadContext&, std::string& err) {
    if (j.is_number_integer()) {
      v = static_cast<E>(j.get<int>());
      return true;
    }
    if (j.is_string()) {
      const auto& names = EnumNames<E>::names;
      for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == j.get<std::string>()) {
          v = static_cast<E>(i);
          return true;
        }
      return err = "unknown value \"" + j.get<std::string>() + "\"", false;
    }
    return err = "expected an integer or a value name", false;
  }
};

template <class M>
struct FieldCodec<std::vector<M>> {
  static bool Read(const Json& j, std::vector<M>& v, LoadContext& ctx, std::string& err) {
    if (!j.is_array()) return err = "expected a list", false;
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      if (!FieldCodec<M>::Read(j[i], v[i], ctx, err)) {
        err = "item " + std::to_string(i) + ": " + err;
        return false;
      }
    }
    return true;
  }
};

// A reference to an object of the same file by its path, or null.
template <>
struct FieldCodec<Handle<Object>> {
  static bool Read(const Json& j, Handle<Object>& v, LoadContext& ctx, std::string& err);
};

// A reference to a component: the path of its object; the component is the first of that type.
template <class T>
struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static bool Read(const Json& j, Handle<T>& v, LoadContext& ctx, std::string& err) {
    if (j.is_null()) {
      v.reset();
      return true;
    }
    if (!j.is_string()) return err = "expected an object path", false;
    std::string path = j.get<std::string>();
    Handle<T>* target = &v;
    LoadContext* c = &ctx;
    ctx.fixups.push_back([target, path, c, where = ctx.where](std::string& e) {
      Object* o = c->resolve(path);
      if (!o) return e = LoadContext::At(where, "no object at \"" + path + "\""), false;
      T* comp = o->template GetComponent<T>();
      if (!comp) return e = LoadContext::At(where, "object \"" + path + "\" lacks the component this field needs"), false;
      *target = comp;
      return true;
    });
    return true;
  }
};

}  // namespace engine
