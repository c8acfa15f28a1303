/*
 * Places objects in the scene, passes active state down the tree and delivers messages by name. A
 * transform stores local values and derives world values through its parent on demand, stamping
 * each kept result with a clock shared by all transforms. An object owns its components; a change
 * of active state runs their OnEnable or OnDisable before it goes on to the children. Messages
 * look up a method in the component type's table and choose the overload by argument kind.
 * Routines, delayed calls and pending starts are handed to World.
 */
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

// ---------------- Transform ----------------

Vec3 Transform::TransformPoint(Vec3 p) const {
  // Scale, then rotation, then offset. With offset (1,0,0), scale 2 and no rotation, the point
  // (1,0,0) becomes (3,0,0), which the parent then maps in turn.
  Vec3 local = localPosition_ + localRotation_ * Vec3::Scale(localScale_, p);
  return parent_ ? parent_->transform_.TransformPoint(local) : local;
}

// Undoes TransformPoint in reverse: the recursion peels off the outermost ancestor first, then
// this transform's offset, rotation and scale.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 inParent = parent_ ? parent_->transform_.InverseTransformPoint(world) : world;
  Vec3 v = localRotation_.Inverse() * (inParent - localPosition_);
  // An axis squashed to zero scale has no inverse, so it gives 0 instead of infinity or NaN.
  auto safe = [](float a, float s) { return std::fabs(s) > 1e-12f ? a / s : 0.0f; };
  return {safe(v.x, localScale_.x), safe(v.y, localScale_.y), safe(v.z, localScale_.z)};
}

uint64_t Transform::ChangedUp() const {
  uint64_t at = changedAt_;
  for (const Object* p = parent_; p; p = p->transform_.parent_) at = std::max(at, p->transform_.changedAt_);
  return at;
}

uint64_t Transform::ScaledUp() const {
  uint64_t at = scaledAt_;
  for (const Object* p = parent_; p; p = p->transform_.parent_) at = std::max(at, p->transform_.scaledAt_);
  return at;
}

// Needs a parent, which position() checks first. The result is stamped with the clock as it
// stands, so any later change gets a higher number: kept at 7, a move of an ancestor stamped 8
// makes 7 < 8 and forces new work.
Vec3 Transform::WorldPosition() const {
  if (positionAt_ < changedAt()) {
    worldPosition_ = parent_->transform_.TransformPoint(localPosition_);
    positionAt_ = clock_;
  }
  return worldPosition_;
}

void Transform::SetPosition(Vec3 world) {
  localPosition_ = parent_ ? parent_->transform_.InverseTransformPoint(world) : world;
  Changed(false);
}

Quat Transform::WorldRotation() const {
  if (rotationAt_ < changedAt()) {
    // Normalized so that rounding errors do not build up along a deep chain of parents.
    worldRotation_ = (parent_->transform_.rotation() * localRotation_).Normalized();
    rotationAt_ = clock_;
  }
  return worldRotation_;
}

void Transform::SetRotation(Quat world) {
  localRotation_ = parent_ ? (parent_->transform_.rotation().Inverse() * world).Normalized() : world;
  Changed(false);
}

Vec3 Transform::WorldScale() const {
  if (scaleAt_ < scaledAt()) {
    worldScale_ = Vec3::Scale(parent_->transform_.lossyScale(), localScale_);
    scaleAt_ = clock_;
  }
  return worldScale_;
}

Transform* Transform::parent() const { return parent_ ? &parent_->transform_ : nullptr; }

// at() throws std::out_of_range for a bad index; a negative one turns into a huge size_t and
// throws as well.
Transform& Transform::GetChild(int i) const { return children_.at(static_cast<size_t>(i))->transform_; }

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->transform_.children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), &owner_) - sib.begin());
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = &t->parent_->transform_;
  return *t;
}

// A transform counts as a child of itself, which is how SetParent also refuses to make an object
// its own parent.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent()) if (t == &other) return true;
  return false;
}

// Takes one path part per round: "A/B" looks for "A" here, then for "B" under it. Only the first
// live child with a matching name is followed, so a second "A" is not tried when the first has no
// "B". Inactive children are found too.
Transform* Transform::Find(const std::string& path) const {
  const Transform* at = this;
  size_t start = 0;
  while (at && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (Object* c : at->children_)
      if (c->name == part && !c->destroyed()) {
        next = &c->transform_;
        break;
      }
    at = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(at);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  Object* np = newParent ? &newParent->owner_ : nullptr;
  if (np == parent_) return;
  if (newParent && newParent->IsChildOf(*this)) {
    Log::Error("SetParent: \"", owner_.name, "\" cannot become a child of its own descendant");
    return;
  }
  // The world values must be read while the old parent is still linked; after the switch they
  // would be worked out against the new one.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->transform_.children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &owner_), sib.end());
  }
  parent_ = np;
  // Stamps the new link even when the local values stay the same, so world values kept under the
  // old parent, here and in descendants, are dropped.
  Changed(true);
  if (np) np->transform_.children_.push_back(&owner_);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = parent_ ? parent_->transform_.lossyScale() : Vec3{1, 1, 1};
    // Divides the parent's scale out: world scale 6 under a parent of 2 gives local 3. Under a
    // parent axis of about zero the world number is kept as the local scale.
    auto safe = [](float a, float s) { return std::fabs(s) > 1e-12f ? a / s : a; };
    localScale_ = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
    Changed(true);
  }
  owner_.PropagateActive(np ? np->activeInHierarchy() : true);
}

// ---------------- Component ----------------

Component::~Component() = default;


const std::string& Component::typeName() const { return type_->name; }

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

// Changes the flag at any time, but runs a hook only on an awoken component of a live, active
// object. Otherwise the hook is left to a later change of state, such as PropagateActive when the
// object becomes active.
void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (object_ && object_->tag.tagged()) ObjectTag::Changed();
  if (value && !started_ && object_ && object_->inWorld_) World::Get().StartMayBeDue();
  if (!object_ || !object_->activeInHierarchy() || !awoken_ || object_->destroyed()) return;
  if (value && !enabledCalled_) {
    // Set before the hook runs, so that an OnEnable that disables its own component still gets the
    // matching OnDisable.
    enabledCalled_ = true;
    OnEnable();
  } else if (!value && enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

void Component::Invoke(const std::string& method, float delaySeconds) {
  World::Get().ScheduleInvoke(this, method, delaySeconds);
}
void Component::CancelInvoke(const std::string& method) { World::Get().CancelInvoke(this, &method); }
void Component::CancelInvoke() { World::Get().CancelInvoke(this, nullptr); }
bool Component::IsInvoking(const std::string& method) const { return World::Get().IsInvoking(this, method); }

uint64_t Component::StartRoutine(Routine routine) { return World::Get().StartRoutine(this, std::move(routine)); }
void Component::StopRoutine(uint64_t id) { World::Get().StopRoutine(id); }
void Component::StopAllRoutines() { World::Get().StopRoutinesOf(this); }

void Component::SendMessage(const std::string& name, const MessageArg& arg, bool required) const {
  object_->SendMessage(name, arg, required);
}

// ---------------- Object ----------------

Object::Object(std::string n) : name(std::move(n)), transform_(*this) {}

Object::~Object() = default;

// Fills in the component's links after it has been constructed, so object() and type() cannot be
// used in a component's constructor.
Component* Object::Attach(std::unique_ptr<Component> c, const TypeInfo& type) {
  static uint64_t attachCount = 0;
  c->object_ = this;
  c->type_ = &type;
  c->hooks_ = type.hooks;
  c->order_ = ++attachCount;
  hooks_ |= type.hooks;
  ++hookOrActiveChanges_;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // A kept lookup may say "none" for the very type just added, so the answers are cleared before
  // World can run any code that asks.
  ComponentsChanged();
  if (tag.tagged()) ObjectTag::Changed();
  if (inWorld_) {
    World::Get().ListComponent(raw);
    World::Get().ComponentAdded(raw);
  }
  return raw;
}

Component* Object::AddComponent(const std::string& typeName) {
  const TypeInfo* info = TypeRegistry::Get().Find(typeName);
  if (!info) {
    Log::Error("AddComponent: unknown component type \"", typeName, "\" on \"", name, "\"");
    return nullptr;
  }
  return Attach(info->create(), *info);
}

Component* Object::AddComponent(std::type_index type) {
  const TypeInfo* info = TypeRegistry::Get().Find(type);
  if (!info) {
    Log::Error("AddComponent: type not registered (", type.name(), ") on \"", name, "\"");
    return nullptr;
  }
  return Attach(info->create(), *info);
}

// Under an inactive parent this only records the wish: activeInHierarchy_ stays false and no hook
// runs until the parent becomes active.
void Object::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  Object* p = transform_.parent_;
  PropagateActive(p ? p->activeInHierarchy_ : true);
}

void Object::PropagateActive(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    ++hookOrActiveChanges_;
    if (tag.tagged()) ObjectTag::Changed();
    if (now && inWorld_) World::Get().StartMayBeDue();
    if (inWorld_ && !destroyed_) {
      // Goes by index because a hook may add components, and the growing vector would invalidate
      // iterators.
      for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->awoken_) continue;
        if (now && c->enabled_ && !c->enabledCalled_) {
          c->enabledCalled_ = true;
          c->OnEnable();
        } else if (!now && c->enabledCalled_) {
          c->enabledCalled_ = false;
          c->OnDisable();
        }
        if (!now) World::Get().StopRoutinesOf(c);
      }
    }
  }
  // Passes on the member rather than the earlier result, since a hook above may have changed the
  // state again. A child whose own state comes out the same runs no hooks.
  for (size_t i = 0; i < transform_.children_.size(); ++i) transform_.children_[i]->PropagateActive(activeInHierarchy_);
}

namespace {
// Picks the overload of a method that fits the argument best: the same kind, then a 2D/3D vector
// taken as the other, then one that takes no argument.
const MethodInfo* PickOverload(const std::vector<MethodInfo>& overloads, ArgKind kind) {
  const MethodInfo* convertible = nullptr;
  const MethodInfo* noArg = nullptr;
  for (const auto& m : overloads) {
    // An exact match wins at once; the weaker candidates are only remembered, as a better overload
    // may still follow. Numbers, bools and strings are not converted into each other.
    if (m.kind == kind) return &m;
    if ((m.kind == ArgKind::Vec2 && kind == ArgKind::Vec3) || (m.kind == ArgKind::Vec3 && kind == ArgKind::Vec2))
      convertible = &m;
    if (m.kind == ArgKind::None) noArg = &m;
  }
  return convertible ? convertible : noArg;
}

MessageArg Convert(const MessageArg& arg, ArgKind to) {
  if (to == ArgKind::Vec2 && arg.kind() == ArgKind::Vec3) return MessageArg(std::get<Vec3>(arg.value).xy());
  if (to == ArgKind::Vec3 && arg.kind() == ArgKind::Vec2) return MessageArg(Vec3(std::get<Vec2>(arg.value)));
  return arg;
}
}  // namespace

// An inactive or destroyed object reaches nothing, so a required message to it is logged as an
// error.
int Object::SendMessage(const std::string& msg, const MessageArg& arg, bool required) {
  int reached = 0;
  if (activeInHierarchy_ && !destroyed_) {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      const auto* overloads = c->type_->FindMethod(msg);
      if (!overloads) continue;
      const MethodInfo* m = PickOverload(*overloads, arg.kind());
      if (!m) continue;
      ++reached;
      // A method without a parameter gets the argument unconverted; what is left for Convert is a
      // Vec2 and Vec3 mismatch.
      if (m->kind == arg.kind() || m->kind == ArgKind::None) m->call(*c, arg);
      else m->call(*c, Convert(arg, m->kind));
    }
  }
  if (required && reached == 0) Log::Error("SendMessage \"", msg, "\" has no receiver on \"", Path(), "\"");
  return reached;
}

// Uses the same overload choice as SendMessage, so the two agree on which arguments fit.
bool Object::HasReceiver(const std::string& msg, ArgKind arg) const {
  for (const auto& c : components_)
    if (const auto* overloads = c->type_->FindMethod(msg))
      if (PickOverload(*overloads, arg)) return true;
  return false;
}

int Object::BroadcastMessage(const std::string& msg, const MessageArg& arg, bool required) {
  int reached = SendMessage(msg, arg, false);
  // Copied as handles after this object's own receivers have run, because receivers further down
  // may alter the child list or destroy children. A handle that yields null is skipped.
  std::vector<Handle<Object>> kids(transform_.children_.begin(), transform_.children_.end());
  // Children are called with required off, so only the total decides whether an error is logged,
  // and it is logged once.
  for (auto& k : kids)
    if (Object* o = k.get()) reached += o->BroadcastMessage(msg, arg, false);
  if (required && reached == 0) Log::Error("BroadcastMessage \"", msg, "\" has no receiver under \"", Path(), "\"");
  return reached;
}

std::string Object::Path() const {
  std::string p = name;
  for (Object* o = transform_.parent_; o; o = o->transform_.parent_) p = o->name + "/" + p;
  return p;
}

}  // namespace engine
