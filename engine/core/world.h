// The world: every live object, the timer queue, routines, scenes and the frame loop.
//
// Order of one frame (World::Frame):
//   1. systems' BeginFrame (input: touches and their phases; resume from the background)
//   2. time advances (deltaTime, at most Time::maximumDeltaTime)
//   3. Start of every component not yet started (active and enabled), in creation order
//   4. fixed steps (0.02 s each, from an accumulator): FixedUpdate of every component, then the
//      systems' FixedStep (the physics step, then its trigger and collision events)
//   5. Start again, for what the fixed steps created
//   6. Update of every component, in object creation order and component order
//   7. the timer queue: delayed calls and routine waits that are due, by due time then by the order
//      they were scheduled; anything scheduled in this frame waits for the next
//   8. systems' AfterUpdate (tweens)
//   9. LateUpdate of every component
//  10. systems' Render (cameras, after-render hooks, canvases, immediate-mode screens), then the
//      systems' EndOfFrame (captures) and the routines waiting for the end of the frame
//  11. deferred destruction: OnDisable, OnDestroy, then the objects are gone and handles read empty
//  12. a pending scene change, then the systems' AfterFrame (asynchronous completions)
//
// Creation: each component gets Awake, then OnEnable if its object is active, inside the call that
// created it (scene load, Instantiate, AddComponent); Start comes in the next Start pass.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/field_codec.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_file.h"
#include "engine/core/time.h"

namespace engine {

// An engine facility that takes part in the frame (physics, input, render, tweens, services).
class System {
 public:
  virtual ~System() = default;
  virtual void BeginFrame() {}
  virtual void FixedStep() {}
  virtual void AfterUpdate() {}
  virtual void Render() {}
  virtual void EndOfFrame() {}
  virtual void AfterFrame() {}
  // A scene has just been loaded (its objects exist and are awake).
  virtual void SceneLoaded(const std::string& /*name*/) {}
  // Tests start over: forget everything.
  virtual void Reset() {}
};

// A background scene load, polled from the main thread.
struct AsyncOperation {
  float progress = 0;
  bool isDone = false;
  std::string sceneName;
};

class World {
 public:
  static World& Get();

  // Destroys every object (kept ones too), clears timers and routines, time back to 0.
  void Reset();

  // ---- objects ----
  Object* CreateObject(const std::string& name, Transform* parent = nullptr);
  // Marks the object (and its children) for destruction at the end of the frame.
  void Destroy(Object* o);
  void Destroy(Component* c);
  void DestroyAfter(Object* o, float seconds);
  // Destroys at once (scene unloads, tests).
  void DestroyImmediate(Object* o);
  void DontDestroyOnLoad(Object* o);
  const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }

  // Searches skip objects marked for destruction. Find takes a name or a "Root/Child" path and
  // returns only active objects, like FindWithTag and FindObjectsOfType without includeInactive.
  Object* Find(const std::string& nameOrPath) const;
  Object* FindIncludingInactive(const std::string& name) const;
  Object* FindWithTag(const std::string& tag) const;
  std::vector<Object*> FindObjectsWithTag(const std::string& tag) const;
  template <class T> T* FindObjectOfType(bool includeInactive = false) const;
  template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  // Calls fn on what FindObjectsOfType<T>() finds, without building the list: type by type, each
  // type's components in search order (the same order where one type matches). For per-frame
  // passes whose work on one component does not look at the others; fn must not add or remove
  // components.
  template <class T, class F> void ForEachOfType(F&& fn);

  // Builds a copy of the template assets/templates/<name>.json, named "<name>(Clone)". Its
  // Awake and OnEnable have run when this returns; Start comes later. nullptr (logged) if the
  // template is missing or broken.
  Object* Instantiate(const std::string& templateName, Transform* parent = nullptr);
  Object* Instantiate(const std::string& templateName, Vec3 position, Quat rotation, Transform* parent = nullptr);

  // ---- scenes ----
  // Replaces every object not kept across scenes with the named scene, at the end of the frame.
  // A name without a scene file is logged and changes nothing.
  void LoadScene(const std::string& name);
  // Loads in the background; the scene replaces the current one when the operation is done.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  // Loads at once (start-up, tests). False if the scene is missing or broken.
  bool LoadSceneNow(const std::string& name);
  const std::string& activeSceneName() const { return activeScene_; }
  // Called after every scene load, in the frame it happens.
  void OnSceneLoaded(std::function<void(const std::string&)> fn) { sceneListeners_.push_back(std::move(fn)); }

  // ---- the frame ----
  void Frame(float deltaSeconds);
  // Systems take part in each phase by increasing order: input 0, physics 10, tweens 20,
  // animation 25, render 30, audio 40, services 50.
  void AddSystem(System* s, int order);
  // Every started, enabled component on an active object, in update order (for systems' hooks
  // such as OnGUI and OnPostRender).
  void ForEachActiveComponent(const std::function<void(Component&)>& fn);
  // The same, only the components whose type overrides `hook` (one of the first
  // kListedHookCount ComponentHook bits: Update, FixedUpdate, LateUpdate, OnGUI,
  // OnApplicationResume); the world keeps a list of them, so the walk costs what it finds.
  void ForEachActiveComponent(ComponentHook hook, const std::function<void(Component&)>& fn);
  // The application came back from the background: OnApplicationResume everywhere.
  void NotifyApplicationResume();
  void RemoveSystem(System* s);
  int frameCount() const { return Time::frameCount; }

  // ---- timers (used by Component) ----
  void ScheduleInvoke(Component* owner, const std::string& method, float delay);
  void CancelInvoke(Component* owner, const std::string* method);
  bool IsInvoking(const Component* owner, const std::string& method) const;
  uint64_t StartRoutine(Component* owner, Routine r);
  void StopRoutine(uint64_t id);
  void StopRoutinesOf(Component* owner);
  void ScheduleResume(coro::coroutine_handle<> h, uint64_t routineId, float delay, bool nextFrameOnly);
  void ScheduleEndOfFrame(coro::coroutine_handle<> h, uint64_t routineId);
  size_t pendingTimerCount() const { return timers_.size(); }

  // ---- used by Object ----
  void ComponentAdded(Component* c);
  // Puts a component of an object in the world on the lists by type and by hook.
  void ListComponent(Component* c);
  // A component whose hook (Update, FixedUpdate, LateUpdate...) has nothing more to do for the
  // rest of its life leaves that hook's pass (a pass under way still reaches it, and finds nothing
  // to do); it stays on every other list. Nothing happens for a component not in the world yet.
  void LeavePass(Component* c, ComponentHook hook);
  // The same for a while: a component whose hook has nothing to do in the state it is in rests
  // from that hook's pass until it wakes (it must wake whenever its hook may have something to do
  // again). Passes go on as if it had stayed on the list and done nothing while it rested: one
  // under way visits it if it wakes before the pass reaches its place.
  void RestFromPass(Component* c, ComponentHook hook);
  void WakeForPass(Component* c, ComponentHook hook);
  // A component not started yet may start now (it was enabled, or its object became active): the
  // next Start pass looks again at the components that wait.
  void StartMayBeDue() { startDue_ = true; }

  // ---- the lists by type (used by the searches) ----
  // Which registered types a search for some C++ type matches, worked out once per type from a
  // live component of each (a dynamic_cast) and kept.
  struct TypeQuery {
    bool (*isA)(const Component&) = nullptr;
    std::vector<int8_t> state;  // by TypeInfo::index: 0 not known yet, 1 matches, -1 does not
    std::vector<int> matching;
    uint64_t resolvedAt = ~uint64_t(0);
  };
  template <class T>
  static TypeQuery& QueryFor() {
    static TypeQuery q{[](const Component& c) {
                         if constexpr (std::is_base_of_v<T, Component>) {
                           return true;  // every component is one
                         } else {
                           return dynamic_cast<const T*>(&c) != nullptr;
                         }
                       },
                       {}, {}, ~uint64_t(0)};
    return q;
  }
  // The listed components of the matching types, in search order (object order, then component
  // order), of objects not marked destroyed and, unless includeInactive, active.
  void Collect(TypeQuery& q, bool includeInactive, bool firstOnly, std::vector<Component*>& out) const;
  void RunStartPass();

  // Builds objects from scene-file JSON under `parent`; used by scene loads and Instantiate.
  // Returns the roots made, or nothing (logged, everything made is destroyed) on an error.
  std::optional<std::vector<Object*>> BuildFromJson(const Json& roots, const std::string& file, Transform* parent,
                                                    bool isTemplate);

 private:
  World() = default;
  struct TimerEntry {
    int frame = 0;  // scheduled in this frame: not run before the next
    Handle<Component> owner;
    std::string method;  // a delayed call, or empty for a routine resumption
    uint64_t routineId = 0;
    coro::coroutine_handle<> resume;
    Handle<Object> destroyTarget;  // DestroyAfter
  };
  struct RoutineRecord {
    Handle<Component> owner;
    Routine::CoHandle top;
    bool running = false;
    bool stopRequested = false;
  };

  void RunTimers();
  void ResumeRoutine(uint64_t id, coro::coroutine_handle<> h);
  void FinishRoutine(uint64_t id);
  void RunEndOfFrameRoutines();
  void DestroyMarked();
  void DestroyNow(Object* o);
  void DestroyComponentNow(Component* c);
  void UnloadSceneObjects();
  void ApplyPendingScene();
  void UnlistComponent(Component* c);
  void UnlistObject(Object* o);
  void ResolveQuery(TypeQuery& q) const;
  static int HookSlot(ComponentHook hook);
  // Search order: the object's place in the world, then the component's place on its object.
  static bool SearchOrder(const Component* a, const Component* b);
  // A pass over the list of one hook. It walks the list itself while nothing joins or leaves it;
  // the first change to the list during the pass copies what the pass has not reached yet, and the
  // pass goes on over that copy (components destroyed meanwhile read empty there).
  struct ListedPass {
    int slot = 0;
    size_t next = 0;  // the list's entry after the one being visited
    bool copied = false;
    struct Ahead {
      Handle<Component> c;
      uint64_t objectOrder, order;  // its place in search order (a woken component joins by it)
    };
    std::vector<Ahead> rest;
    size_t restNext = 0;  // in rest, after the one being visited
    uint64_t copiedAtObject = 0, copiedAt = 0;  // the place of the one visited when it was copied
  };
  // Where a component stands in a hook's list, or -1 when it is not on it.
  std::ptrdiff_t PlaceInPass(int slot, const Component* c) const;
  // Called before byHook_[slot] changes.
  void ListChanging(int slot);
  // Calls fn on every started, enabled component of an active object that has the hook, in update
  // order; objects and components added meanwhile wait for the next pass.
  template <class F>
  void VisitListed(ComponentHook hook, F&& fn) {
    ListedPass pass;
    pass.slot = HookSlot(hook);
    const auto& list = byHook_[static_cast<size_t>(pass.slot)];
    passes_.push_back(&pass);
    struct Leave {
      std::vector<ListedPass*>& passes;
      ~Leave() { passes.pop_back(); }
    } leave{passes_};
    for (;;) {
      Component* c;
      if (!pass.copied) {
        if (pass.next >= list.size()) break;
        c = list[pass.next++];
      } else {
        if (pass.restNext >= pass.rest.size()) break;
        c = pass.rest[pass.restNext++].c.get();
        if (!c) continue;
      }
      const Object* o = c->object_;
      if (o->destroyed_ || !o->activeInHierarchy_ || !c->enabled_ || !c->started_) continue;
      fn(*c);
    }
  }
  // Calls fn on every started, enabled component of an active object, in update order; objects
  // and components added meanwhile wait for the next pass.
  template <class F>
  void VisitActive(F&& fn) {
    const size_t n = objects_.size();
    for (size_t i = 0; i < n; ++i) {
      Object* o = objects_[i].get();
      if (!o || o->destroyed_ || !o->activeInHierarchy_) continue;
      const size_t m = o->components_.size();
      for (size_t k = 0; k < m && k < o->components_.size(); ++k) {
        Component* c = o->components_[k].get();
        if (!c->enabled_ || !c->started_) continue;
        fn(*c);
        if (!objects_[i] || o->destroyed_ || !o->activeInHierarchy_) break;
      }
    }
  }
  std::optional<std::vector<Object*>> Adopt(BuiltObjects& built, Transform* parent);
  void Compact();

  std::vector<std::unique_ptr<Object>> objects_;
  // Every component of an object in the world, by TypeInfo::index and by listed hook, each list in
  // search order; kept in step with AddComponent, scene builds and destruction.
  std::vector<std::vector<Component*>> byType_;
  std::vector<Component*> byHook_[kListedHookCount];
  std::vector<ListedPass*> passes_;  // the passes under way, innermost last
  uint64_t objectCount_ = 0;
  uint64_t typesSeen_ = 0;  // grows when a type gets its first listed component
  // Components not started yet, in the order they came into the world. Those that wait (disabled,
  // or on an inactive object) are looked at again only when startDue_ says one of them may start.
  std::vector<Handle<Component>> pendingStart_;
  bool startDue_ = false;
  std::vector<Handle<Object>> toDestroy_;
  std::vector<Handle<Component>> componentsToDestroy_;
  std::map<std::pair<double, uint64_t>, TimerEntry> timers_;
  uint64_t timerSeq_ = 0;
  std::unordered_map<uint64_t, RoutineRecord> routines_;
  uint64_t routineSeq_ = 0;
  std::vector<std::pair<uint64_t, coro::coroutine_handle<>>> endOfFrame_;
  std::vector<System*> systems_;
  std::vector<std::pair<int, System*>> systemOrder_;
  std::string activeScene_;
  std::optional<std::string> pendingScene_;
  std::shared_ptr<AsyncOperation> pendingAsync_;
  std::vector<std::function<void(const std::string&)>> sceneListeners_;
  bool needsCompact_ = false;
  double fixedAccumulator_ = 0;
  bool inFrame_ = false;
};

namespace detail {
template <class T>
T* AsType(Component* c) {
  if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
  else return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  std::vector<Component*> found;
  Collect(QueryFor<T>(), includeInactive, true, found);
  return found.empty() ? nullptr : detail::AsType<T>(found.front());
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<Component*> found;
  Collect(QueryFor<T>(), includeInactive, false, found);
  std::vector<T*> out;
  out.reserve(found.size());
  for (Component* c : found) out.push_back(detail::AsType<T>(c));
  return out;
}

template <class T, class F>
void World::ForEachOfType(F&& fn) {
  TypeQuery& q = QueryFor<T>();
  ResolveQuery(q);
  for (int t : q.matching)
    for (Component* c : byType_[static_cast<size_t>(t)]) {
      const Object* o = c->object_;
      if (!o->destroyed_ && o->activeInHierarchy_) fn(*detail::AsType<T>(c));
    }
}

}  // namespace engine
