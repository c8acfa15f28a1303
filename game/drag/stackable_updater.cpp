/*
 * Works out once per frame which animals are connected to the boat by touch, then reports the
 * differences. The boat's instance does the work for the others: Flood clears and rewrites their
 * ImStacked and AlreadyProcessed flags, and Notify compares ImStacked with IWasStacked from the
 * frame before. Notify has to run after the whole flood, since the flags pass through false on the
 * way.
 */
#include "game/drag/stackable_updater.h"

#include <array>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"

namespace zoravel {

using engine::ContactPoint2D;

ZV_COMPONENT(StackableUpdater) {
  t.field("ImTheBoat", &StackableUpdater::ImTheBoat);
  t.method("OnStartDrag", &StackableUpdater::OnStartDrag);
  t.method("OnStopDrag", &StackableUpdater::OnStopDrag);
  // The boat's updater tells each animal when it starts and stops being stacked.
  auto anAnimal = [](const StackableUpdater& s) { return !s.ImTheBoat; };
  t.isSentRequired("OnStartStackable", engine::ArgKind::None, anAnimal);
  t.isSentRequired("OnStopStackable", engine::ArgKind::None, anAnimal);
}

namespace {
// The tracker a contact leads to: on the other collider's object, else on its body's object.
StackableUpdater* TrackerOf(engine::Collider2D* other) {
  if (!other) return nullptr;
  if (auto* s = other->object().GetComponent<StackableUpdater>()) return s;
  if (engine::Rigidbody2D* rb = other->attachedRigidbody()) return rb->object().GetComponent<StackableUpdater>();
  return nullptr;
}
}  // namespace

// Looks the body up on first use and keeps a handle to it. When the handle yields nothing the
// lookup runs again, so a body added later is still found.
engine::Rigidbody2D* StackableUpdater::body() {
  if (auto* rb = body_.get()) return rb;
  auto* rb = GetComponent<engine::Rigidbody2D>();
  body_ = rb;
  return rb;
}

void StackableUpdater::Start() {
  if (!ImTheBoat) {
    // An animal's tracker is only ever reached by the boat's flood: its own Update has nothing to do.
    engine::World::Get().LeavePass(this, engine::kHookUpdate);
    return;
  }
  animals.clear();
  for (StackableUpdater* s : engine::World::Get().FindObjectsOfType<StackableUpdater>())
    if (!s->ImTheBoat) animals.emplace_back(s);
  if (!body()) engine::Log::Warn("StackableUpdater: the boat \"", object().Path(), "\" has no Rigidbody2D; nothing can be stacked on it");
}

void StackableUpdater::Update() {
  if (ImTheBoat) Recompute();
}

void StackableUpdater::Recompute() {
  Flood();
  Notify();
}

void StackableUpdater::Flood() {
  ImStacked = false;
  AlreadyProcessed = false;
  for (auto& h : animals)
    if (StackableUpdater* a = h.get()) a->ImStacked = a->AlreadyProcessed = false;
  for (auto& h : reached_)
    if (StackableUpdater* a = h.get()) a->ImStacked = a->AlreadyProcessed = false;
  reached_.clear();

  const float boatY = transform().position().y;
  std::array<engine::Collider2D*, kMaxContacts> contacts;
  pending_.clear();
  pending_.push_back(this);
  while (!pending_.empty()) {
    StackableUpdater* x = pending_.back();
    pending_.pop_back();
    // An animal can be queued twice before its turn comes. If A and B both touch the boat and each
    // other, B is taken first and queues A again; the second A is dropped here. This test also
    // ends loops of touching animals.
    if (x->AlreadyProcessed) continue;
    x->AlreadyProcessed = true;
    // Recorded before the height test: AlreadyProcessed is set by now, and the next flood must
    // clear it for a blocked animal too.
    if (x != this) reached_.emplace_back(x);
    if (!x->ImTheBoat) {
      if (x->transform().position().y < boatY) continue;  // below the boat: blocks the flood
      if (!x->ImDragged) x->ImStacked = true;
    }
    engine::Rigidbody2D* rb = x->body();
    // An animal without a body can still count as stacked, but it has no contacts to follow, so
    // the flood ends at it.
    if (!rb) continue;
    const int n = rb->GetContactColliders(contacts.data(), static_cast<int>(contacts.size()));
    for (int i = 0; i < n; ++i)
      if (StackableUpdater* next = TrackerOf(contacts[static_cast<size_t>(i)]); next && !next->AlreadyProcessed)
        pending_.push_back(next);
  }
}

// An animal stacked in both frames gets no message, although Flood cleared its flag in between.
// IWasStacked is updated after the message, so receivers still see the old value there. The extra
// handle tells whether the animal outlived its own message before that write.
void StackableUpdater::Notify() {
  for (auto& h : animals) {
    StackableUpdater* a = h.get();
    if (!a) continue;
    if (a->IWasStacked != a->ImStacked) {
      engine::Log::Info(a->object().name, a->ImStacked ? " stands on the pile" : " left the pile");
      const engine::Handle<StackableUpdater> keep(a);
      a->object().SendMessage(a->ImStacked ? "OnStartStackable" : "OnStopStackable", {}, true);
      if (!keep.live()) continue;  // a receiver destroyed it
    }
    a->IWasStacked = a->ImStacked;
  }
}

}  // namespace zoravel
