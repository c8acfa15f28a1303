// The type registry: the one place per component type that declares its name, the fields a scene
// may set, the methods that may be called by name (message handlers and delayed calls), and the
// calls by name it makes that need a receiver (so the scene linter can check them).
//
//   ZV_COMPONENT(LoadingCircle) {
//     t.field("rotateSpeed", &LoadingCircle::rotateSpeed);
//     t.method("Jump", &LoadingCircle::Jump);
//     t.sendsRequired("OnCircleDone");  // its own object must have a handler
//   }
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/message.h"
#include "engine/core/object.h"

namespace engine {

// One overload of a method callable by name.
struct MethodInfo {
  ArgKind kind = ArgKind::None;
  std::function<void(Component&, const MessageArg&)> call;
};

struct FieldInfo {
  std::string name;
  // Reads the JSON value into the component's field; false with a reason on bad data.
  std::function<bool(Component&, const Json&, LoadContext&, std::string& error)> read;
};

// A call by name that a component of a loaded scene will make and that needs a receiver: a
// button's binding, or a message sent with a receiver required.
struct NamedCall {
  const Object* target = nullptr;  // nullptr: the reference named no object
  std::string method;
  ArgKind arg = ArgKind::None;
  std::string binding;  // how the component names it, for messages: "Button.onClick", "StackCounter sends"
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  // Dense number of the type (registration order), for the world's lists by type.
  int index = -1;
  // The ComponentHook bits the class overrides: the engine calls Update, FixedUpdate, LateUpdate,
  // OnGUI, OnApplicationResume, OnTriggerEnter2D / Stay2D / Exit2D and OnCollisionEnter2D /
  // Stay2D / Exit2D only on components whose type has them.
  uint32_t hooks = 0;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::unordered_map<std::string, std::vector<MethodInfo>> methods;
  // The named calls a component of this type, as the scene set it up, will make (may be empty).
  std::vector<std::function<void(const Component&, std::vector<NamedCall>&)>> namedCalls;

  const FieldInfo* FindField(const std::string& n) const;
  const std::vector<MethodInfo>* FindMethod(const std::string& n) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& Get();
  TypeInfo& Add(const std::string& name, std::type_index type);
  const TypeInfo* Find(const std::string& name) const;
  const TypeInfo* Find(std::type_index type) const;
  std::vector<const TypeInfo*> All() const;
  // How many types are registered (every TypeInfo::index is below it).
  int count() const { return static_cast<int>(byName_.size()); }

 private:
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

namespace detail {
template <class A> struct ArgOf;
template <> struct ArgOf<Object*> { static constexpr ArgKind kind = ArgKind::Object; static Object* Get(const MessageArg& a) { return std::get<Object*>(a.value); } };
template <> struct ArgOf<Vec2> { static constexpr ArgKind kind = ArgKind::Vec2; static Vec2 Get(const MessageArg& a) { return std::get<Vec2>(a.value); } };
template <> struct ArgOf<Vec3> { static constexpr ArgKind kind = ArgKind::Vec3; static Vec3 Get(const MessageArg& a) { return std::get<Vec3>(a.value); } };
template <> struct ArgOf<float> { static constexpr ArgKind kind = ArgKind::Number; static float Get(const MessageArg& a) { return std::get<float>(a.value); } };
template <> struct ArgOf<int> { static constexpr ArgKind kind = ArgKind::Number; static int Get(const MessageArg& a) { return static_cast<int>(std::get<float>(a.value)); } };
template <> struct ArgOf<bool> { static constexpr ArgKind kind = ArgKind::Bool; static bool Get(const MessageArg& a) { return std::get<bool>(a.value); } };
template <> struct ArgOf<std::string> { static constexpr ArgKind kind = ArgKind::String; static const std::string& Get(const MessageArg& a) { return std::get<std::string>(a.value); } };
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M>
  TypeBuilder& field(const std::string& name, M T::*member) {
    info_.fields.push_back({name, [member](Component& c, const Json& j, LoadContext& ctx, std::string& err) {
                              return FieldCodec<M>::Read(j, static_cast<T&>(c).*member, ctx, err);
                            }});
    return *this;
  }

  // A method callable by name without an argument; it also receives messages that carry one.
  TypeBuilder& method(const std::string& name, void (T::*fn)()) {
    info_.methods[name].push_back({ArgKind::None, [fn](Component& c, const MessageArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  // A method that takes the message's argument (object, Vec2, Vec3, float, int, bool or string).
  template <class A>
  TypeBuilder& method(const std::string& name, void (T::*fn)(A)) {
    using Plain = std::remove_cvref_t<A>;
    info_.methods[name].push_back({detail::ArgOf<Plain>::kind, [fn](Component& c, const MessageArg& a) {
                                     (static_cast<T&>(c).*fn)(detail::ArgOf<Plain>::Get(a));
                                   }});
    return *this;
  }

  // This type sends `message` to its own object with a receiver required (when `when` holds for
  // the component as the scene set it up): the object must carry a handler.
  TypeBuilder& sendsRequired(const std::string& message, ArgKind arg = ArgKind::None,
                             std::function<bool(const T&)> when = {}) {
    return requiredOnOwnObject(info_.name + " sends", message, arg, std::move(when));
  }
  // Another component sends `message`, with a receiver required, to every object that carries this
  // type (when `when` holds): the object must carry a handler.
  TypeBuilder& isSentRequired(const std::string& message, ArgKind arg = ArgKind::None,
                              std::function<bool(const T&)> when = {}) {
    return requiredOnOwnObject(info_.name + " is sent", message, arg, std::move(when));
  }
  // Named calls that the component's fields set up (a button's bindings, say).
  TypeBuilder& namedCalls(std::function<void(const T&, std::vector<NamedCall>&)> list) {
    info_.namedCalls.push_back(
        [list](const Component& c, std::vector<NamedCall>& out) { list(static_cast<const T&>(c), out); });
    return *this;
  }

 private:
  TypeBuilder& requiredOnOwnObject(const std::string& binding, const std::string& message, ArgKind arg,
                                   std::function<bool(const T&)> when) {
    info_.namedCalls.push_back([binding, message, arg, when](const Component& c, std::vector<NamedCall>& out) {
      if (!when || when(static_cast<const T&>(c))) out.push_back({&c.object(), message, arg, binding});
    });
    return *this;
  }

  TypeInfo& info_;
};

namespace detail {
// A hook is overridden when the member the class sees is no longer Component's own.
template <class T>
constexpr uint32_t OverriddenHooks() {
  uint32_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) m |= kHookOnGUI;
  if constexpr (!std::is_same_v<decltype(&T::OnApplicationResume), void (Component::*)()>) m |= kHookApplicationResume;
  using Trigger = void (Component::*)(Collider2D&);
  using Collision = void (Component::*)(const Collision2D&);
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter2D), Trigger>) m |= kHookTriggerEnter2D;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay2D), Trigger>) m |= kHookTriggerStay2D;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit2D), Trigger>) m |= kHookTriggerExit2D;
  if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter2D), Collision>) m |= kHookCollisionEnter2D;
  if constexpr (!std::is_same_v<decltype(&T::OnCollisionStay2D), Collision>) m |= kHookCollisionStay2D;
  if constexpr (!std::is_same_v<decltype(&T::OnCollisionExit2D), Collision>) m |= kHookCollisionExit2D;
  return m;
}
}  // namespace detail

template <class T>
struct Registrar {
  Registrar(const char* name, void (*describe)(TypeBuilder<T>&)) {
    TypeInfo& info = TypeRegistry::Get().Add(name, typeid(T));
    info.create = [] { return std::unique_ptr<Component>(new T()); };
    info.hooks = detail::OverriddenHooks<T>();
    TypeBuilder<T> b(info);
    describe(b);
  }
};

#define ZV_COMPONENT(T)                                                   \
  static void zv_describe_##T(::engine::TypeBuilder<T>& t);              \
  static const ::engine::Registrar<T> zv_registrar_##T(#T, &zv_describe_##T); \
  static void zv_describe_##T([[maybe_unused]] ::engine::TypeBuilder<T>& t)

}  // namespace engine
