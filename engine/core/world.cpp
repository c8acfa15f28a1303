/*
 * Runs the game world: it owns the objects, calls the components' hooks and drives timers,
 * routines and scene changes from Frame. Destroy and LoadScene only record a request, which the
 * end of the frame carries out. The lists by type and by hook mirror the components and stay
 * sorted by SearchOrder, which their binary searches depend on. Waiting work holds handles or
 * routine ids, not bare pointers, so an entry whose object or routine has gone does nothing when
 * its turn comes.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene_file.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;  // frame times add up in floating point
}

// Never destroyed at exit (its objects would outlive the statics they use); frontends end a run
// with Reset, which gives every component its OnDisable and OnDestroy.
World& World::Get() {
  static World* world = new World;
  return *world;
}

void World::Reset() {
  // OnDestroy may create objects (a manager made on first use): collect the roots first.
  std::vector<Handle<Object>> roots;
  for (auto& o : objects_)
    if (o && !o->transform_.parent_) roots.push_back(o.get());
  // Destroying one root may delete another through a hook; its handle then reads empty and is
  // passed over.
  for (auto& h : roots)
    if (Object* o = h.get()) DestroyNow(o);
  objects_.clear();
  for (auto& list : byType_) list.clear();
  for (int k = 0; k < kListedHookCount; ++k) {
    ListChanging(k);
    byHook_[k].clear();
  }
  // A coroutine handle does not free its frame, so the frames are destroyed by hand before the
  // records go.
  for (auto& [id, r] : routines_)
    if (r.top) r.top.destroy();
  routines_.clear();
  timers_.clear();
  endOfFrame_.clear();
  pendingStart_.clear();
  startDue_ = false;
  toDestroy_.clear();
  componentsToDestroy_.clear();
  activeScene_.clear();
  pendingScene_.reset();
  pendingAsync_.reset();
  sceneListeners_.clear();
  fixedAccumulator_ = 0;
  Time::time = 0;
  Time::deltaTime = 0;
  Time::smoothDeltaTime = 0;
  Time::frameCount = 0;
  Time::inFixedStep = false;
  ObjectTag::Changed();
  // The systems stay registered and are reset last, when the world is empty and the clock is back
  // at 0.
  for (System* s : systems_) s->Reset();
}

// ---------------- objects ----------------

Object* World::CreateObject(const std::string& name, Transform* parent) {
  auto o = std::make_unique<Object>(name);
  Object* raw = o.get();
  raw->inWorld_ = true;
  // The numbers only grow, so objects_ stays in creation order and a new object sorts behind the
  // older ones in SearchOrder.
  raw->order_ = ++objectCount_;
  objects_.push_back(std::move(o));
  if (parent) raw->transform_.SetParent(parent, false);
  return raw;
}

// Awake and OnEnable run here; Start waits for RunStartPass. The conditions for OnEnable are
// tested after Awake because Awake may disable the component or destroy its object. enabledCalled_
// records that OnEnable ran, so that OnDisable is called only as its counterpart.
void World::ComponentAdded(Component* c) {
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  if (c->object_->activeInHierarchy() && c->enabled_ && !c->enabledCalled_ && !c->object_->destroyed_) {
    c->enabledCalled_ = true;
    c->OnEnable();
  }
  pendingStart_.push_back(c);
  startDue_ = true;
}

// Marks the whole subtree at once, so searches skip it and its routines stop, while the memory
// stays until DestroyMarked. Only the top object is queued, since DestroyNow takes the children
// along. A second call for a marked object does nothing.
void World::Destroy(Object* o) {
  if (!o || o->destroyed_) return;
  std::vector<Object*> stack{o};
  while (!stack.empty()) {
    Object* x = stack.back();
    stack.pop_back();
    x->destroyed_ = true;
    if (x->tag.tagged()) ObjectTag::Changed();
    for (auto& c : x->components_) StopRoutinesOf(c.get());
    for (Object* k : x->transform_.children_) stack.push_back(k);
  }
  toDestroy_.push_back(o);
}

// Until DestroyMarked the component stays on its object and in the lists. Queuing it twice is
// harmless: the second handle reads empty.
void World::Destroy(Component* c) {
  if (!c) return;
  StopRoutinesOf(c);
  componentsToDestroy_.push_back(c);
}

void World::DestroyAfter(Object* o, float seconds) {
  if (!o) return;
  if (seconds <= 0) {
    Destroy(o);
    return;
  }
  Handle<Object> h(o);
  TimerEntry e;  // a timer without owner or method: destroys its target when due
  // RunTimers holds back entries whose stamp is not below the current frame. A timer made inside
  // frame 7 gets 7 and can run in frame 8 at the earliest; one made between frames, when
  // frameCount already reads 7, gets 6 and may run in frame 7.
  e.frame = inFrame_ ? Time::frameCount : Time::frameCount - 1;
  e.destroyTarget = h;
  timers_.emplace(std::make_pair(Time::time + seconds, ++timerSeq_), std::move(e));
}

void World::DestroyImmediate(Object* o) {
  if (!o) return;
  // Marks the subtree and stops its routines first. The entry this leaves in toDestroy_ reads
  // empty when DestroyMarked gets to it.
  Destroy(o);
  DestroyNow(o);
  Compact();
}

void World::DontDestroyOnLoad(Object* o) {
  if (!o) return;
  // The flag goes on the root because UnloadSceneObjects looks at roots only, so the whole tree
  // around the object is kept.
  Object* root = &o->transform_.root().object();
  root->kept_ = true;
}

void World::DestroyComponentNow(Component* c) {
  Object* o = c->object_;
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  StopRoutinesOf(c);
  // The lists hold bare pointers and find the component by its order numbers, so it must leave
  // them while it still exists.
  UnlistComponent(c);
  if (o->tag.tagged()) ObjectTag::Changed();
  auto& list = o->components_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == c) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      o->ComponentsChanged();
      break;
    }
  // Another component may need the same hook, so the object's bits are gathered again from those
  // that remain.
  o->hooks_ = 0;
  for (auto& k : list) o->hooks_ |= k->hooks_;
  ++Object::hookOrActiveChanges_;
}

// Each component here gets its OnDisable before the first OnDestroy, so none is destroyed while a
// neighbour is still enabled. The object's own hooks come before those of its children. Stopping
// routines again matters for callers such as Reset, which do not go through Destroy.
void World::DestroyNow(Object* o) {
  o->destroyed_ = true;
  if (o->tag.tagged()) ObjectTag::Changed();
  for (auto& c : o->components_)
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  for (auto& c : o->components_) {
    if (c->awoken_) c->OnDestroy();
    StopRoutinesOf(c.get());
  }
  // Children go with their parent; copy the list, each child detaches itself.
  std::vector<Object*> kids = o->transform_.children_;
  for (Object* k : kids) DestroyNow(k);
  // Takes the object out of its parent's list, or a parent that lives on would keep a pointer to
  // deleted memory.
  if (Object* p = o->transform_.parent_) {
    auto& sib = p->transform_.children_;
    sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
    o->transform_.parent_ = nullptr;
    o->transform_.Changed(true);
  }
  UnlistObject(o);
  // The slot is emptied and not erased, so positions in objects_ hold while the recursion runs;
  // Compact closes the gaps later. Loops over objects_ therefore have to test for null.
  for (auto& slot : objects_)
    if (slot.get() == o) {
      slot.reset();  // handles to the object and its components read empty from here on
      needsCompact_ = true;
      return;
    }
  // Not in the world (a failed build): its owner deletes it.
}

void World::Compact() {
  if (!needsCompact_) return;
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
  needsCompact_ = false;
}

void World::DestroyMarked() {
  // Hooks may destroy more objects or components, so this repeats until both queues are empty.
  // Each batch is moved to a local list first, because the hooks append to the members while it is
  // being worked through.
  while (!toDestroy_.empty() || !componentsToDestroy_.empty()) {
    auto comps = std::move(componentsToDestroy_);
    componentsToDestroy_.clear();
    for (auto& h : comps)
      if (Component* c = h.get()) DestroyComponentNow(c);
    auto objs = std::move(toDestroy_);
    toDestroy_.clear();
    for (auto& h : objs)
      if (Object* o = h.get()) DestroyNow(o);
  }
  Compact();
}

// ---------------- searches ----------------

Object* World::Find(const std::string& nameOrPath) const {
  // A plain name matches an active object at any depth, the oldest first. With a slash the first
  // part must be a root: "Canvas/Menu/Play" looks for "Menu/Play" below each root named "Canvas"
  // until one yields an active object.
  size_t slash = nameOrPath.find('/');
  if (slash == std::string::npos) {
    for (auto& o : objects_)
      if (o && !o->destroyed_ && o->activeInHierarchy_ && o->name == nameOrPath) return o.get();
    return nullptr;
  }
  std::string first = nameOrPath.substr(0, slash);
  for (auto& o : objects_) {
    if (!o || o->destroyed_ || o->transform_.parent_ || o->name != first) continue;
    Transform* t = o->transform_.Find(nameOrPath.substr(slash + 1));
    if (t && t->object().activeInHierarchy_) return &t->object();
  }
  return nullptr;
}

Object* World::FindIncludingInactive(const std::string& name) const {
  for (auto& o : objects_)
    if (o && !o->destroyed_ && o->name == name) return o.get();
  return nullptr;
}

Object* World::FindWithTag(const std::string& tag) const {
  for (auto& o : objects_)
    if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag == tag) return o.get();
  return nullptr;
}

std::vector<Object*> World::FindObjectsWithTag(const std::string& tag) const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
  return out;
}

// ---------------- building from files ----------------

std::optional<std::vector<Object*>> World::Adopt(BuiltObjects& built, Transform* parent) {
  // Takes built objects into the world in separate passes. Parents are set first, then the active
  // flags, which rely on parents standing before children in built.all. All objects are owned and
  // all components listed before the first Awake, so an Awake can find any object of the same
  // file.
  for (Object* r : built.roots)
    if (parent) r->transform_.SetParent(parent, false);
  for (auto& o : built.all) {
    Object* p = o->transform_.parent_;
    o->activeInHierarchy_ = o->activeSelf_ && (p ? p->activeInHierarchy_ : true);
    ++Object::hookOrActiveChanges_;
    o->inWorld_ = true;
    if (o->tag.tagged()) ObjectTag::Changed();
  }
  std::vector<Object*> order;
  for (auto& o : built.all) {
    order.push_back(o.get());
    o->order_ = ++objectCount_;
    objects_.push_back(std::move(o));
  }
  built.all.clear();
  for (Object* o : order)
    for (auto& c : o->components_) ListComponent(c.get());
  for (Object* o : order) {
    if (o->destroyed_) continue;  // an earlier Awake destroyed it
    // Goes by index because Awake may add components, and a growing vector would break an
    // iterator.
    for (size_t i = 0; i < o->components_.size(); ++i) ComponentAdded(o->components_[i].get());
  }
  return built.roots;
}

std::optional<std::vector<Object*>> World::BuildFromJson(const Json& roots, const std::string& file,
                                                         Transform* parent, bool isTemplate) {
  BuiltObjects built;
  std::string error;
  // On failure `built` still owns the half-made objects and deletes them on return; none of them
  // has had its Awake.
  if (!SceneFile::Build(roots, file, isTemplate, built, error)) {
    Log::Error("cannot load ", error);
    return std::nullopt;
  }
  return Adopt(built, parent);
}

Object* World::Instantiate(const std::string& templateName, Transform* parent) {
  const Json* tj = SceneFile::LoadTemplate(templateName);
  if (!tj) {
    Log::Warn("Instantiate: no template \"", templateName, "\"");
    return nullptr;
  }
  BuiltObjects built;
  std::string error;
  if (!SceneFile::Build(*tj, "templates/" + templateName + ".json", true, built, error)) {
    Log::Error("cannot instantiate ", error);
    return nullptr;
  }
  built.roots[0]->name = templateName + "(Clone)";
  auto roots = Adopt(built, parent);
  return roots && !roots->empty() ? (*roots)[0] : nullptr;
}

Object* World::Instantiate(const std::string& templateName, Vec3 position, Quat rotation, Transform* parent) {
  const Json* tj = SceneFile::LoadTemplate(templateName);
  if (!tj) {
    Log::Warn("Instantiate: no template \"", templateName, "\"");
    return nullptr;
  }
  BuiltObjects built;
  std::string error;
  if (!SceneFile::Build(*tj, "templates/" + templateName + ".json", true, built, error)) {
    Log::Error("cannot instantiate ", error);
    return nullptr;
  }
  Object* root = built.roots[0];
  root->name = templateName + "(Clone)";
  // Parent, position and rotation are set before Adopt, so Awake already sees the object in its
  // final place.
  if (parent) root->transform_.SetParent(parent, false);
  root->transform_.SetPosition(position);
  root->transform_.SetRotation(rotation);
  built.roots.clear();  // already placed under its parent
  built.roots.push_back(root);
  auto roots = Adopt(built, nullptr);
  return roots && !roots->empty() ? (*roots)[0] : nullptr;
}

// ---------------- scenes ----------------

void World::LoadScene(const std::string& name) {
  if (!Assets::Exists(Assets::ScenePath(name))) {
    Log::Error("LoadScene: the build has no scene \"", name, "\"");
    return;
  }
  // A later call in the same frame replaces the name, so the last request wins.
  pendingScene_ = name;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName = name;
  if (!Assets::Exists(Assets::ScenePath(name))) {
    Log::Error("LoadSceneAsync: the build has no scene \"", name, "\"");
    // Reported as done at once, or code that waits for isDone would wait forever.
    op->isDone = true;
    return op;
  }
  pendingAsync_ = op;
  return op;
}

void World::UnloadSceneObjects() {
  std::vector<Object*> roots;
  for (auto& o : objects_)
    if (o && !o->transform_.parent_ && !o->kept_) roots.push_back(o.get());
  // All roots are marked before the first is deleted, so hooks that search the world no longer
  // find objects of the old scene.
  for (Object* o : roots) Destroy(o);
  DestroyMarked();
  // Components of the old scene that never started must not start now.
  std::vector<Handle<Component>> keep;
  for (auto& h : pendingStart_)
    if (h.get()) keep.push_back(h);
  pendingStart_ = std::move(keep);
}

bool World::LoadSceneNow(const std::string& name) {
  auto path = Assets::ScenePath(name);
  if (!Assets::Exists(path)) {
    Log::Error("LoadScene: the build has no scene \"", name, "\"");
    return false;
  }
  auto json = SceneFile::ReadJson(path);
  if (!json) return false;
  BuiltObjects built;
  std::string error;
  // The new scene is built completely before the old one goes: a missing or broken file leaves the
  // running scene untouched.
  if (!SceneFile::Build(*json, "scenes/" + name + ".json", false, built, error)) {
    Log::Error("cannot load ", error);
    return false;
  }
  UnloadSceneObjects();
  Adopt(built, nullptr);
  activeScene_ = name;
  Log::Info("scene \"", name, "\" loaded at frame ", Time::frameCount, " (t = ", Time::time, " s)");
  // Works on a copy, since a listener may add or remove listeners.
  auto listeners = sceneListeners_;
  for (auto& fn : listeners) fn(name);
  for (System* s : systems_) s->SceneLoaded(name);
  return true;
}

// A direct load takes precedence and drops a waiting background load. Requests are cleared before
// LoadSceneNow, so one made by an Awake of the new scene is kept for the next frame.
void World::ApplyPendingScene() {
  if (pendingScene_) {
    std::string name = *pendingScene_;
    pendingScene_.reset();
    pendingAsync_.reset();
    LoadSceneNow(name);
    return;
  }
  if (pendingAsync_) {
    // A background load: the file is read in one frame and the scene replaces the old in the next.
    if (pendingAsync_->progress < 0.5f) {
      pendingAsync_->progress = 0.5f;
      return;
    }
    // isDone is set whether or not the load succeeded, so waiting code goes on in either case.
    auto op = pendingAsync_;
    pendingAsync_.reset();
    LoadSceneNow(op->sceneName);
    op->progress = 1;
    op->isDone = true;
  }
}

// ---------------- timers and routines ----------------

void World::ScheduleInvoke(Component* owner, const std::string& method, float delay) {
  if (!owner) return;
  const auto* overloads = owner->type().FindMethod(method);
  bool callable = false;
  // Only an overload without an argument counts, as a timer has none to pass. A missing method is
  // reported now and not when the timer comes due.
  if (overloads)
    for (const auto& m : *overloads) callable = callable || m.kind == ArgKind::None;
  if (!callable) {
    Log::Warn("Invoke: ", owner->typeName(), " has no method \"", method, "\" to call");
    return;
  }
  TimerEntry e;
  e.frame = inFrame_ ? Time::frameCount : Time::frameCount - 1;
  e.owner = owner;
  e.method = method;
  // Timers sort by due time and then by sequence number, so those due at the same moment run in
  // the order they were made. A negative delay counts as 0.
  timers_.emplace(std::make_pair(Time::time + std::max(0.0f, delay), ++timerSeq_), std::move(e));
}

void World::CancelInvoke(Component* owner, const std::string* method) {
  for (auto it = timers_.begin(); it != timers_.end();) {
    const TimerEntry& e = it->second;
    // Timers of routines and of DestroyAfter share the map; the tests on method and routineId
    // leave them alone. A null `method` cancels all of the owner's calls.
    if (!e.method.empty() && e.routineId == 0 && e.owner.get() == owner && (!method || e.method == *method))
      it = timers_.erase(it);
    else
      ++it;
  }
}

bool World::IsInvoking(const Component* owner, const std::string& method) const {
  for (const auto& [k, e] : timers_)
    if (e.routineId == 0 && e.owner.get() == owner && e.method == method) return true;
  return false;
}

uint64_t World::StartRoutine(Component* owner, Routine r) {
  if (!owner || owner->object_->destroyed_ || !owner->object_->activeInHierarchy()) {
    Log::Warn("StartRoutine: ", owner ? owner->object_->name : std::string("(none)"),
              " is inactive or destroyed; the routine does not run");
    return 0;
  }
  // The world owns the coroutine frame from here on; without release the Routine's destructor
  // would free it on return.
  auto h = r.release();
  if (!h) return 0;
  uint64_t id = ++routineSeq_;
  h.promise().routineId = id;
  routines_[id] = RoutineRecord{owner, h};
  // Runs the routine at once up to its first wait. If it ends within that run its record is gone,
  // and the caller gets 0.
  ResumeRoutine(id, h);
  return routines_.count(id) ? id : 0;
}

// `h` is the frame that waits, which may be a nested part, while the record holds the outermost
// one. Ids are not reused, so a timer left by a stopped routine finds no record and its dead
// handle is not resumed.
void World::ResumeRoutine(uint64_t id, coro::coroutine_handle<> h) {
  auto it = routines_.find(id);
  if (it == routines_.end()) return;  // stopped meanwhile
  Component* owner = it->second.owner.get();
  if (!owner || owner->object_->destroyed_) {
    FinishRoutine(id);
    return;
  }
  // While this is set, StopRoutine only asks for the stop: destroying a frame that is executing
  // would be undefined. The request is honoured below, once the routine suspends.
  it->second.running = true;
  h.resume();
  it = routines_.find(id);  // the routine may have started others
  if (it == routines_.end()) return;
  it->second.running = false;
  if (it->second.top.done() || it->second.stopRequested) FinishRoutine(id);
}

void World::FinishRoutine(uint64_t id) {
  auto it = routines_.find(id);
  if (it == routines_.end()) return;
  auto top = it->second.top;
  // The record goes first, because destroying the frame runs destructors that may call back into
  // the world. The frames of nested routines go with the outer one, which holds their Routine
  // objects.
  routines_.erase(it);
  if (top) top.destroy();
}

void World::StopRoutine(uint64_t id) {
  auto it = routines_.find(id);
  if (it == routines_.end()) return;
  if (it->second.running) it->second.stopRequested = true;
  else FinishRoutine(id);
}

void World::StopRoutinesOf(Component* owner) {
  // The ids are collected first, as StopRoutine may erase from the map being walked.
  std::vector<uint64_t> ids;
  for (auto& [id, r] : routines_)
    if (r.owner.get() == owner) ids.push_back(id);
  for (uint64_t id : ids) StopRoutine(id);
}

void World::ScheduleResume(coro::coroutine_handle<> h, uint64_t routineId, float delay, bool nextFrameOnly) {
  TimerEntry e;
  e.frame = inFrame_ ? Time::frameCount : Time::frameCount - 1;
  e.routineId = routineId;
  e.resume = h;
  // A due time of -1 sorts ahead of all timed entries, so routines waiting for the next frame
  // resume before timers; the frame stamp alone holds them back until then.
  double due = nextFrameOnly ? -1.0 : Time::time + std::max(0.0f, delay);
  timers_.emplace(std::make_pair(due, ++timerSeq_), std::move(e));
}

void World::ScheduleEndOfFrame(coro::coroutine_handle<> h, uint64_t routineId) { endOfFrame_.push_back({routineId, h}); }

void World::RunTimers() {
  std::vector<std::pair<std::pair<double, uint64_t>, TimerEntry>> later;
  while (!timers_.empty()) {
    auto it = timers_.begin();
    // The tolerance lets a timer due at 1.0 run when the summed frame times reach only 0.9999995.
    if (it->first.first > Time::time + kTimeEpsilon) break;
    auto key = it->first;
    TimerEntry e = std::move(it->second);
    // Removed before it runs, since the call may add or cancel timers.
    timers_.erase(it);
    if (e.frame >= Time::frameCount) {
      // Entries made in this frame are set aside and put back after the loop. Left in the map they
      // would stay at its front, and a call that schedules itself with no delay would never let
      // the loop end.
      later.emplace_back(key, std::move(e));
      continue;
    }
    if (e.resume) {
      ResumeRoutine(e.routineId, e.resume);
    } else if (e.destroyTarget) {
      Destroy(e.destroyTarget.get());
    } else if (Component* c = e.owner.get()) {
      if (c->object_->destroyed_) continue;
      if (const auto* overloads = c->type().FindMethod(e.method))
        for (const auto& m : *overloads)
          if (m.kind == ArgKind::None) {
            m.call(*c, {});
            break;
          }
    }
  }
  for (auto& [k, e] : later) timers_.emplace(k, std::move(e));
}

void World::RunEndOfFrameRoutines() {
  // Taking the list away first means that a routine that waits for the end of the frame again is
  // resumed in the next frame.
  auto list = std::move(endOfFrame_);
  endOfFrame_.clear();
  for (auto& [id, h] : list) ResumeRoutine(id, h);
}

// ---------------- the frame ----------------

void World::ForEachActiveComponent(const std::function<void(Component&)>& fn) { VisitActive(fn); }

void World::ForEachActiveComponent(ComponentHook hook, const std::function<void(Component&)>& fn) {
  VisitListed(hook, fn);
}

void World::NotifyApplicationResume() {
  VisitListed(kHookApplicationResume, [](Component& c) { c.OnApplicationResume(); });
}

// ---------------- the lists by type and by hook ----------------

int World::HookSlot(ComponentHook hook) {
  // The slot equals the number of the hook's bit: ListComponent uses slot k for 1u << k. Hooks
  // without a list also end up at 4, so callers compare the bit with the slot before using it.
  switch (hook) {
    case kHookUpdate: return 0;
    case kHookFixedUpdate: return 1;
    case kHookLateUpdate: return 2;
    case kHookOnGUI: return 3;
    default: return 4;  // kHookApplicationResume
  }
}

void World::ListComponent(Component* c) {
  if (c->listed_) return;
  c->listed_ = true;
  auto insert = [c](std::vector<Component*>& v) {
    // New components mostly belong at the end. One added to an older object is inserted by its
    // order, which keeps the list sorted.
    if (v.empty() || SearchOrder(v.back(), c)) v.push_back(c);
    else v.insert(std::upper_bound(v.begin(), v.end(), c, SearchOrder), c);
  };
  const auto index = static_cast<size_t>(c->type_->index);
  if (byType_.size() <= index) byType_.resize(index + 1);
  if (byType_[index].empty()) ++typesSeen_;  // a query may not know this type yet
  insert(byType_[index]);
  for (int k = 0; k < kListedHookCount; ++k)
    if (c->hooks_ & (1u << k)) {
      // Called before the list changes, so that a pass under way first copies what lies ahead of
      // it; the new component is not in that copy.
      ListChanging(k);
      insert(byHook_[k]);
    }
}

void World::UnlistComponent(Component* c) {
  if (!c->listed_) return;
  c->listed_ = false;
  auto erase = [c](std::vector<Component*>& v) {
    auto it = std::lower_bound(v.begin(), v.end(), c, SearchOrder);
    // The check is needed because a resting component is missing from its hook's list, and
    // lower_bound then points at another one.
    if (it != v.end() && *it == c) v.erase(it);
  };
  erase(byType_[static_cast<size_t>(c->type_->index)]);
  for (int k = 0; k < kListedHookCount; ++k)
    if (c->hooks_ & (1u << k)) {
      ListChanging(k);
      erase(byHook_[k]);
    }
}

void World::LeavePass(Component* c, ComponentHook hook) {
  if (!c || !c->listed_ || !(c->hooks_ & hook)) return;
  const int slot = HookSlot(hook);
  if ((1u << slot) != static_cast<uint32_t>(hook)) return;  // not a listed hook
  auto& v = byHook_[static_cast<size_t>(slot)];
  auto it = std::lower_bound(v.begin(), v.end(), c, SearchOrder);
  if (it == v.end() || *it != c) return;
  ListChanging(slot);
  v.erase(it);
}

// Must be called before a change to a hook's list. A pass that still walks the list by index gets
// its own copy of the rest: when it visits entry 1 of four, `next` is 2, so entries 2 and 3 are
// copied and the order numbers of entry 1 are remembered for WakeForPass. The copy holds handles,
// as components may be deleted before their turn.
void World::ListChanging(int slot) {
  for (ListedPass* p : passes_)
    if (p->slot == slot && !p->copied) {
      const auto& list = byHook_[static_cast<size_t>(slot)];
      p->rest.clear();
      p->copiedAtObject = p->copiedAt = 0;
      if (p->next > 0 && p->next <= list.size()) {
        p->copiedAtObject = list[p->next - 1]->object_->order_;
        p->copiedAt = list[p->next - 1]->order_;
      }
      for (size_t i = std::min(p->next, list.size()); i < list.size(); ++i)
        p->rest.push_back({list[i], list[i]->object_->order_, list[i]->order_});
      p->restNext = 0;
      p->copied = true;
    }
}

std::ptrdiff_t World::PlaceInPass(int slot, const Component* c) const {
  const auto& v = byHook_[static_cast<size_t>(slot)];
  auto it = std::lower_bound(v.begin(), v.end(), c, SearchOrder);
  return it != v.end() && *it == c ? it - v.begin() : -1;
}

// Takes the component off one hook's list; it stays listed by type. Unlike LeavePass it avoids the
// copy where it can, so a pass visiting some other entry goes on over the list itself.
void World::RestFromPass(Component* c, ComponentHook hook) {
  if (!c || !c->listed_ || !(c->hooks_ & hook)) return;
  const int slot = HookSlot(hook);
  if ((1u << slot) != static_cast<uint32_t>(hook)) return;  // not a listed hook
  const std::ptrdiff_t at = PlaceInPass(slot, c);
  if (at < 0) return;  // resting already
  // The one a pass over the list is visiting rests: the pass goes on over a copy of what is
  // ahead, so that it can tell where the component stands should it wake before the pass ends.
  for (ListedPass* p : passes_)
    if (p->slot == slot && !p->copied && static_cast<size_t>(at) + 1 == p->next) ListChanging(slot);
  auto& v = byHook_[static_cast<size_t>(slot)];
  // Later entries move down by one. With `next` at 3, removing entry 0 has to make it 2, or the
  // pass would skip an entry.
  v.erase(v.begin() + at);
  // A pass over the list itself goes on where it was; one over a copy still reaches it, and its
  // hook has nothing to do.
  for (ListedPass* p : passes_)
    if (p->slot == slot && !p->copied && static_cast<size_t>(at) < p->next) --p->next;
}

void World::WakeForPass(Component* c, ComponentHook hook) {
  if (!c || !c->listed_ || !(c->hooks_ & hook)) return;
  const int slot = HookSlot(hook);
  if ((1u << slot) != static_cast<uint32_t>(hook)) return;
  auto& v = byHook_[static_cast<size_t>(slot)];
  auto it = std::lower_bound(v.begin(), v.end(), c, SearchOrder);
  if (it != v.end() && *it == c) return;  // awake
  const auto at = static_cast<size_t>(it - v.begin());
  v.insert(it, c);
  // A pass under way visits it if it has not reached its place yet. One over the list itself is
  // visiting the entry before `next` (it is on the list: see RestFromPass).
  const uint64_t oo = c->object_->order_, co = c->order_;
  // Whether the entry at this place comes after the component.
  auto after = [oo, co](uint64_t objectOrder, uint64_t order) { return objectOrder != oo ? objectOrder > oo : order > co; };
  for (ListedPass* p : passes_) {
    if (p->slot != slot) continue;
    if (!p->copied) {
      // With `next` at 2, an insertion at 1 shifts the visited entry, so `next` becomes 3. An
      // insertion at 2 or later lies ahead and is reached in the normal way.
      if (at < p->next) ++p->next;
      continue;
    }
    // Visited already, or behind the one being visited: it waits for the next pass.
    const bool behind = p->restNext > 0 ? after(p->rest[p->restNext - 1].objectOrder, p->rest[p->restNext - 1].order) ||
                                              p->rest[p->restNext - 1].c.get() == c
                                        : after(p->copiedAtObject, p->copiedAt) ||
                                              (p->copiedAtObject == oo && p->copiedAt == co);
    if (behind) continue;
    auto ahead = p->rest.begin() + static_cast<std::ptrdiff_t>(p->restNext);
    // A component that went to rest after the copy was made is still in it; a second entry would
    // run its hook twice.
    if (std::any_of(ahead, p->rest.end(), [c](const ListedPass::Ahead& a) { return a.c.get() == c; })) continue;
    p->rest.insert(std::find_if(ahead, p->rest.end(), [&](const ListedPass::Ahead& a) { return after(a.objectOrder, a.order); }),
                   {Handle<Component>(c), oo, co});
  }
}

void World::UnlistObject(Object* o) {
  for (auto& c : o->components_) UnlistComponent(c.get());
}

// Works out which types a query matches: state is 0 for not yet asked, 1 for a match and -1 for
// none. One living component stands for its whole type, so a type without any stays at 0.
// typesSeen_ rises whenever an empty list gets its first entry, which makes queries look again.
void World::ResolveQuery(TypeQuery& q) const {
  if (q.resolvedAt == typesSeen_) return;
  q.resolvedAt = typesSeen_;
  if (q.state.size() < byType_.size()) q.state.resize(byType_.size(), 0);
  for (size_t t = 0; t < byType_.size(); ++t) {
    if (q.state[t] != 0 || byType_[t].empty()) continue;
    const bool match = q.isA(*byType_[t].front());
    q.state[t] = match ? 1 : -1;
    if (match) q.matching.push_back(static_cast<int>(t));
  }
}

// Expects `out` to be empty, since the sort and the cut cover all of it. Each type's list is
// already in order, so sorting is needed only when several contribute. With firstOnly each type
// offers its first hit: from objects numbered 5 and 3, the sort brings 3 to the front and the rest
// is dropped.
void World::Collect(TypeQuery& q, bool includeInactive, bool firstOnly, std::vector<Component*>& out) const {
  ResolveQuery(q);
  auto passes = [includeInactive](const Component* c) {
    const Object* o = c->object_;
    return !o->destroyed_ && (includeInactive || o->activeInHierarchy_);
  };
  int lists = 0;
  for (int t : q.matching) {
    const auto& v = byType_[static_cast<size_t>(t)];
    bool any = false;
    for (Component* c : v)
      if (passes(c)) {
        out.push_back(c);
        any = true;
        if (firstOnly) break;
      }
    lists += any ? 1 : 0;
  }
  if (lists > 1) std::sort(out.begin(), out.end(), SearchOrder);
  if (firstOnly && out.size() > 1) out.resize(1);
}

// Older objects come first, and within an object the component with the lower number. The sorted
// lists rely on these numbers not changing while a component is listed.
bool World::SearchOrder(const Component* a, const Component* b) {
  const uint64_t oa = a->object_->order_, ob = b->object_->order_;
  return oa != ob ? oa < ob : a->order_ < b->order_;
}

void World::RunStartPass() {
  // Nothing new, and nothing that waits was enabled or activated: they all wait on.
  if (!startDue_) return;
  // Cleared before the loop, so a request raised by one of the Start calls survives for the next
  // pass.
  startDue_ = false;
  std::vector<Handle<Component>> waiting;
  // The loop goes by index and reads the size anew each time: components added by a Start join the
  // end and get theirs in this same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Handle<Component> h = pendingStart_[i];
    Component* c = h.get();
    if (!c || c->started_ || c->object_->destroyed_) continue;
    if (!c->isActiveAndEnabled()) {
      waiting.push_back(h);
      continue;
    }
    c->started_ = true;
    c->Start();
  }
  pendingStart_ = std::move(waiting);
}

void World::AddSystem(System* s, int order) {
  // Adding a system again moves it to its new order and does not enter it twice. The stable sort
  // keeps systems of equal order in the order they were added.
  RemoveSystem(s);
  systemOrder_.emplace_back(order, s);
  std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  systems_.clear();
  for (auto& [o, sys] : systemOrder_) systems_.push_back(sys);
}

void World::RemoveSystem(System* s) {
  systemOrder_.erase(std::remove_if(systemOrder_.begin(), systemOrder_.end(), [s](const auto& e) { return e.second == s; }),
                     systemOrder_.end());
  systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
}

void World::Frame(float deltaSeconds) {
  inFrame_ = true;
  for (System* s : systems_) s->BeginFrame();

  // A frame of 0.5 s counts as 0.1 s, which makes five fixed steps of 0.02 s when nothing is left
  // over from before.
  float dt = std::clamp(deltaSeconds, 0.0f, Time::maximumDeltaTime);
  Time::deltaTime = dt;
  // A fifth of the new value is mixed in: 0.02 followed by a frame of 0.04 gives 0.016 + 0.008 =
  // 0.024.
  Time::smoothDeltaTime = Time::frameCount == 0 ? dt : Time::smoothDeltaTime * 0.8f + dt * 0.2f;

  RunStartPass();

  fixedAccumulator_ += dt;
  while (fixedAccumulator_ + kTimeEpsilon >= Time::fixedDeltaTime) {
    fixedAccumulator_ -= Time::fixedDeltaTime;
    Time::inFixedStep = true;
    Time::deltaTime = Time::fixedDeltaTime;
    VisitListed(kHookFixedUpdate, [](Component& c) { c.FixedUpdate(); });
    for (System* s : systems_) s->FixedStep();
    Time::inFixedStep = false;
    Time::deltaTime = dt;
  }
  // The tolerance may allow a step slightly too early and leave a tiny negative rest, which is
  // dropped here.
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

  // A second pass, so that components made during the fixed steps get their Start before their
  // first Update.
  RunStartPass();
  VisitListed(kHookUpdate, [](Component& c) { c.Update(); });
  RunTimers();
  for (System* s : systems_) s->AfterUpdate();
  VisitListed(kHookLateUpdate, [](Component& c) { c.LateUpdate(); });
  for (System* s : systems_) s->Render();
  for (System* s : systems_) s->EndOfFrame();
  // These routines run after rendering but before deletion, so they still see the objects of this
  // frame. The scene changes only after the marked objects are gone.
  RunEndOfFrameRoutines();
  DestroyMarked();
  ApplyPendingScene();
  for (System* s : systems_) s->AfterFrame();

  inFrame_ = false;
  // The clock moves last, so Time::time reads the start of the frame throughout, and work
  // scheduled in AfterFrame still counts as made in this frame.
  Time::time += dt;
  ++Time::frameCount;
}

// ---------------- routine awaiters ----------------

void WaitSeconds::await_suspend(Routine::CoHandle h) const {
  // A nested routine carries the id of the outermost one, so stopping that one also silences the
  // waits of its parts.
  World::Get().ScheduleResume(h, h.promise().routineId, seconds, false);
}

void NextFrame::await_suspend(Routine::CoHandle h) const {
  World::Get().ScheduleResume(h, h.promise().routineId, 0, true);
}

void EndOfFrame::await_suspend(Routine::CoHandle h) const {
  World::Get().ScheduleEndOfFrame(h, h.promise().routineId);
}

// Logs and returns, which takes the coroutine to its final suspend: a top-level routine then
// counts as done, and a parent awaiting a failed part goes on as if it had finished.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("a routine failed: ", e.what());
  } catch (...) {
    Log::Error("a routine failed");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    // The frame held so far is destroyed before the new one is taken over; the source is emptied,
    // so each frame has one owner.
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  // Frees only a frame that was neither moved nor released, such as that of a routine StartRoutine
  // refused.
  if (h_) h_.destroy();
}

}  // namespace engine
