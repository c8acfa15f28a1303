// Scene objects, their transforms and their components.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/message.h"
#include "engine/math/vec.h"

namespace engine {

class Component;
class Object;
class Collider2D;
class Camera;
struct Collision2D;
struct TypeInfo;
class Routine;

// The overridable hooks the engine calls on a component. A type's set is worked out when it
// registers (engine/core/registry.h): a hook its class (or a base under Component) overrides. The
// world calls a hook only on the components whose type has it, and the physics hands contacts
// only to them, so a component without the hook costs nothing in that pass.
enum ComponentHook : uint32_t {
  kHookUpdate = 1u << 0,
  kHookFixedUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookOnGUI = 1u << 3,
  kHookApplicationResume = 1u << 4,
  kHookTriggerEnter2D = 1u << 5,
  kHookTriggerStay2D = 1u << 6,
  kHookTriggerExit2D = 1u << 7,
  kHookCollisionEnter2D = 1u << 8,
  kHookCollisionStay2D = 1u << 9,
  kHookCollisionExit2D = 1u << 10,
};
// The hooks the world keeps a list of components for (one list each, in update order).
constexpr int kListedHookCount = 5;
constexpr uint32_t kContactHooks = kHookTriggerEnter2D | kHookTriggerStay2D | kHookTriggerExit2D |
                                   kHookCollisionEnter2D | kHookCollisionStay2D | kHookCollisionExit2D;

// Position, rotation and scale of an object, local to its parent, with the world values derived.
// The world position, rotation and scale are kept once worked out, until a local value up the
// hierarchy or a parent changes.
class Transform {
 public:
  explicit Transform(Object& owner) : owner_(owner) { Changed(true); }
  Object& object() const { return owner_; }

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Changed(false);
  }
  void SetLocalRotation(Quat q) {
    localRotation_ = q;
    Changed(false);
  }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    Changed(true);
  }

  Vec3 position() const { return parent_ ? WorldPosition() : localPosition_; }
  Quat rotation() const { return parent_ ? WorldRotation() : localRotation_; }
  // Product of the scales up the hierarchy (exact for the axis-aligned and z-rotated scenes we draw).
  Vec3 lossyScale() const { return parent_ ? WorldScale() : localScale_; }
  void SetPosition(Vec3 world);
  void SetRotation(Quat world);
  Vec3 eulerAngles() const { return rotation().ToEuler(); }
  Vec3 localEulerAngles() const { return localRotation_.ToEuler(); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::FromEuler(degrees)); }
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::FromEuler(degrees)); }
  void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
  // Turns about the view axis by the given degrees (positive: counter-clockwise).
  void RotateZ(float degrees) { SetLocalRotation((localRotation_ * Quat::FromZ(degrees)).Normalized()); }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }

  Transform* parent() const;
  // Keeps the world placement when worldPositionStays, else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform& GetChild(int i) const;
  const std::vector<Object*>& children() const { return children_; }
  // The child (direct or by "A/B/C" path) with the given name, or nullptr.
  Transform* Find(const std::string& path) const;
  int GetSiblingIndex() const;
  Transform& root();
  bool IsChildOf(const Transform& other) const;

  // Change stamps, for whoever keeps something worked out from a transform: every change of a
  // local value or a parent anywhere takes the next number of changeClock(). changedAt() is the
  // last such change here or up the hierarchy (so the world values are the same as at any moment
  // when changeClock() was not below it), scaledAt() the same for the scale alone.
  static uint64_t changeClock() { return clock_; }
  uint64_t changedAt() const { return parent_ ? ChangedUp() : changedAt_; }
  uint64_t scaledAt() const { return parent_ ? ScaledUp() : scaledAt_; }

 private:
  friend class Object;
  friend class World;
  uint64_t ChangedUp() const;
  uint64_t ScaledUp() const;
  Vec3 WorldPosition() const;
  Quat WorldRotation() const;
  Vec3 WorldScale() const;
  void Changed(bool scale) {
    changedAt_ = ++clock_;
    if (scale) scaledAt_ = changedAt_;
  }
  Object& owner_;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_{1, 1, 1};
  uint64_t changedAt_ = 0;  // own local values or parent
  uint64_t scaledAt_ = 0;   // own local scale or parent
  // World values kept with the clock they were worked out at (0: not yet).
  mutable Vec3 worldPosition_;
  mutable Quat worldRotation_;
  mutable Vec3 worldScale_;
  mutable uint64_t positionAt_ = 0, rotationAt_ = 0, scaleAt_ = 0;
  static inline uint64_t clock_ = 0;
};

// The base of every behaviour. The engine calls the lifecycle hooks; see engine/core/world.h for
// their order within a frame.
class Component : public Trackable {
 public:
  Component() = default;
  ~Component() override;

  Object& object() const { return *object_; }
  Transform& transform() const;
  const TypeInfo& type() const { return *type_; }
  const std::string& typeName() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }
  // The hooks its type overrides (ComponentHook bits).
  uint32_t hooks() const { return hooks_; }

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDestroy() {}
  // The application came back from the background.
  virtual void OnApplicationResume() {}
  // After a camera has drawn the frame (for full-view overlays).
  virtual void OnPostRender(Camera&) {}
  // The immediate-mode interface pass (developer screens), once per frame after LateUpdate.
  virtual void OnGUI() {}
  // Physics contacts, delivered after the step that produced them.
  virtual void OnTriggerEnter2D(Collider2D&) {}
  virtual void OnTriggerStay2D(Collider2D&) {}
  virtual void OnTriggerExit2D(Collider2D&) {}
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnCollisionStay2D(const Collision2D&) {}
  virtual void OnCollisionExit2D(const Collision2D&) {}

  // Delayed calls of a method registered for this type, by name. A 0 s delay runs next frame.
  void Invoke(const std::string& method, float delaySeconds);
  void CancelInvoke(const std::string& method);
  void CancelInvoke();
  bool IsInvoking(const std::string& method) const;

  // Timed routines: run at once up to their first wait; they stop with the component and when its
  // object becomes inactive. Returns an id for StopRoutine (0 if the routine ended at once).
  uint64_t StartRoutine(Routine routine);
  void StopRoutine(uint64_t id);
  void StopAllRoutines();

  // Shortcuts to the object.
  template <class T> T* GetComponent() const;
  void SendMessage(const std::string& name, const MessageArg& arg = {}, bool required = false) const;

 private:
  friend class Object;
  friend class World;
  Object* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool listed_ = false;         // in the world's lists (its object is in the world)
  uint32_t hooks_ = 0;
  uint64_t order_ = 0;  // attach order: the order of components within their object
};

// An object's tag: reads and compares as its string ("Untagged" unless set). What a search by tag
// finds can change only when ObjectTag::changes() grows: a tag set, or an object with a tag
// destroyed, made active or inactive, put into the world, or given, losing, enabling or disabling
// a component. Searches asked every frame (the main camera) keep their answer until then.
class ObjectTag {
 public:
  ObjectTag() = default;
  ObjectTag(const ObjectTag& other) : value_(other.value_) {}
  ObjectTag& operator=(const ObjectTag& other) { return *this = other.value_; }
  ObjectTag& operator=(std::string value) {
    if (value != value_) {
      value_ = std::move(value);
      Changed();
    }
    return *this;
  }
  const std::string& str() const { return value_; }
  operator const std::string&() const { return value_; }
  bool operator==(const std::string& other) const { return value_ == other; }
  bool operator==(const char* other) const { return value_ == other; }
  // Anything but "Untagged".
  bool tagged() const { return value_ != kUntagged; }
  friend std::ostream& operator<<(std::ostream& out, const ObjectTag& t) { return out << t.value_; }

  static uint64_t changes() { return changes_; }
  static void Changed() { ++changes_; }

 private:
  static constexpr const char* kUntagged = "Untagged";
  std::string value_ = kUntagged;
  static inline uint64_t changes_ = 0;
};

class Object : public Trackable {
 public:
  explicit Object(std::string name = "Object");
  ~Object() override;

  std::string name;
  ObjectTag tag;
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);
  // Marked by Destroy; gone at the end of the frame.
  bool destroyed() const { return destroyed_; }
  bool keptAcrossScenes() const { return kept_; }
  // The hooks of all its components together (ComponentHook bits).
  uint32_t componentHooks() const { return hooks_; }
  // Grows whenever some object's componentHooks() or activeInHierarchy() may have changed: what is
  // worked out from them keeps until then.
  static uint64_t hookOrActiveChanges() { return hookOrActiveChanges_; }

  // Adds a component of a registered type, by C++ type or by type name (nullptr if unknown).
  template <class T> T* AddComponent();
  Component* AddComponent(const std::string& typeName);
  Component* AddComponent(std::type_index type);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T> T* GetComponent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;

  // Calls every component (enabled or not) of an active object that has a method of this name.
  // Returns the number of components reached; a required message that reaches none is logged.
  int SendMessage(const std::string& name, const MessageArg& arg = {}, bool required = false);
  // The same, to this object and then every descendant, depth first.
  int BroadcastMessage(const std::string& name, const MessageArg& arg = {}, bool required = false);
  // Whether some component here has a method of this name that takes a message with this kind of
  // argument, whether the object is active or not (the scene linter asks before anything runs).
  bool HasReceiver(const std::string& name, ArgKind arg = ArgKind::None) const;

  bool CompareTag(const std::string& t) const { return tag == t; }
  // "Parent/Child/Name" from the scene root, for messages.
  std::string Path() const;

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend class SceneFile;
  Component* Attach(std::unique_ptr<Component> c, const TypeInfo& type);
  void PropagateActive(bool parentActive);

  // The first component of each C++ type asked for by GetComponent (nullptr: none), kept until
  // the list of components changes: the frame asks the same objects for the same types over and
  // over, and a cast through the class hierarchy for every component is dear.
  struct Lookup {
    const void* key;
    void* found;  // the T* that GetComponent<T> returned
  };
  void* FindCached(const void* key, bool& hit) const;
  void Remember(const void* key, void* found) const { lookup_.push_back({key, found}); }
  void ComponentsChanged() { lookup_.clear(); }

  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  mutable std::vector<Lookup> lookup_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool kept_ = false;
  bool inWorld_ = false;
  uint32_t hooks_ = 0;
  uint64_t order_ = 0;  // place in the world's object order
  static inline uint64_t hookOrActiveChanges_ = 1;
};

// ---- templates ----

namespace detail {
// One address per component type, the key of an object's GetComponent cache.
template <class T> struct ComponentKey {
  static inline const char id = 0;
};
}  // namespace detail

inline Transform& Component::transform() const { return object_->transform(); }

inline void* Object::FindCached(const void* key, bool& hit) const {
  for (const Lookup& l : lookup_)
    if (l.key == key) {
      hit = true;
      return l.found;
    }
  hit = false;
  return nullptr;
}

template <class T>
T* Object::AddComponent() {
  return static_cast<T*>(AddComponent(std::type_index(typeid(T))));
}

template <class T>
T* Object::GetComponent() const {
  const void* key = &detail::ComponentKey<std::remove_cv_t<T>>::id;
  bool hit = false;
  if (void* c = FindCached(key, hit); hit) return static_cast<T*>(c);
  T* found = nullptr;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) {
      found = t;
      break;
    }
  Remember(key, const_cast<std::remove_cv_t<T>*>(found));
  return found;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Object* child : transform_.children())
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Object* child : transform_.children())
    for (T* t : child->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* Object::GetComponentInParent() const {
  for (const Object* o = this; o; o = o->transform_.parent_)
    if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace engine
