/*
 * Gives each trackable a slot in the shared table, a freed one before a new one, and takes it back
 * at destruction.
 */
#include "engine/core/handle.h"

namespace engine {


Trackable::Trackable() {
  auto& t = detail::HandleTable::Get();
  if (!t.free.empty()) {
    slot_ = t.free.back();
    t.free.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  auto& s = t.slots[slot_];
  s.item = this;
  generation_ = s.generation;
}

Trackable::~Trackable() {
  auto& t = detail::HandleTable::Get();
  auto& s = t.slots[slot_];
  s.item = nullptr;
  // A handle made at generation 1 stops matching once the slot is at 2, even when a new object
  // reuses it.
  ++s.generation;
  if (s.generation == 0) s.generation = 1;  // 0 means "never set"
  t.free.push_back(slot_);
  ++t.released;
}

}  // namespace engine
