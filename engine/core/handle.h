// Generation-checked weak references. Every object and component is Trackable: it owns a slot in a
// process-wide table. A Handle remembers the slot and the generation it saw; once the target is gone
// the slot's generation moves on and the handle reads empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Trackable;

namespace detail {
struct Slot {
  Trackable* item = nullptr;
  uint32_t generation = 1;
};
struct HandleTable {
  std::vector<Slot> slots;
  std::vector<uint32_t> free;
  uint64_t released = 0;  // slots given up so far
  // Never destroyed: objects kept in other static places may outlive any static destruction
  // order. Inline, since every handle read goes through it.
  static HandleTable& Get() {
    static HandleTable* table = new HandleTable;
    return *table;
  }
};
}  // namespace detail

class Trackable {
 public:
  Trackable();
  virtual ~Trackable();
  Trackable(const Trackable&) = delete;
  Trackable& operator=(const Trackable&) = delete;
  uint32_t slot() const { return slot_; }
  uint32_t generation() const { return generation_; }
  // A unique number for this life of the slot (slot and generation together).
  uint64_t id() const { return (uint64_t(generation_) << 32) | slot_; }
  // How many trackables have gone so far: a pointer taken from a handle is still good while this
  // stays the same.
  static uint64_t releasedCount() { return detail::HandleTable::Get().released; }

 private:
  uint32_t slot_;
  uint32_t generation_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) {  // NOLINT: implicit on purpose, a handle is made wherever a pointer is kept
    if (target) {
      const Trackable* t = target;
      slot_ = t->slot();
      generation_ = t->generation();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

  // The target, or nullptr once it has been destroyed (or if the handle was never set).
  T* get() const {
    if (generation_ == 0) return nullptr;
    auto& table = detail::HandleTable::Get();
    if (slot_ >= table.slots.size()) return nullptr;
    const detail::Slot& s = table.slots[slot_];
    return s.generation == generation_ && s.item ? static_cast<T*>(s.item) : nullptr;
  }
  // Whether the target still exists (usable where T is only declared).
  bool live() const {
    if (generation_ == 0) return false;
    auto& table = detail::HandleTable::Get();
    if (slot_ >= table.slots.size()) return false;
    const detail::Slot& s = table.slots[slot_];
    return s.generation == generation_ && s.item;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }
  // Two handles are equal when they were made from the same target (dead or alive).
  bool operator==(const Handle& o) const { return slot_ == o.slot_ && generation_ == o.generation_; }
  bool operator==(const T* p) const { return p ? get() == p : generation_ == 0; }
  void reset() { slot_ = 0; generation_ = 0; }
  bool empty_since_set() const { return generation_ != 0 && !get(); }
  uint64_t key() const { return (uint64_t(generation_) << 32) | slot_; }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

// A list of handles without duplicates that never hands out a dead entry: dead ones are dropped
// whenever the list is read.
template <class T>
class HandleList {
 public:
  void Add(T* item) {
    if (item && !Contains(item)) items_.push_back(Handle<T>(item));
  }
  void Remove(T* item) {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].get() == item) {
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  bool Contains(const T* item) const {
    for (const auto& h : items_)
      if (h.get() == item && item) return true;
    return false;
  }
  void Clear() { items_.clear(); }
  int Count() {
    Prune();
    return static_cast<int>(items_.size());
  }
  T* First() {
    Prune();
    return items_.empty() ? nullptr : items_.front().get();
  }
  T* Last() {
    Prune();
    return items_.empty() ? nullptr : items_.back().get();
  }
  std::vector<T*> Items() {
    Prune();
    std::vector<T*> out;
    out.reserve(items_.size());
    for (auto& h : items_) out.push_back(h.get());
    return out;
  }
  void Prune() {
    std::size_t w = 0;
    for (std::size_t r = 0; r < items_.size(); ++r)
      if (items_[r].live()) items_[w++] = items_[r];
    items_.resize(w);
  }

 private:
  std::vector<Handle<T>> items_;
};

}  // namespace engine
