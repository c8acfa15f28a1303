/*
 * Keeps the TypeInfo of each component type under its name, and a second index by C++ type, so
 * that static registrars can fill it and the scene loader can look up types, fields and methods.
 */
#include "engine/core/registry.h"

#include <algorithm>

namespace engine {

const FieldInfo* TypeInfo::FindField(const std::string& n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const std::vector<MethodInfo>* TypeInfo::FindMethod(const std::string& n) const {
  auto it = methods.find(n);
  return it == methods.end() ? nullptr : &it->second;
}

TypeRegistry& TypeRegistry::Get() {
  // Built on the first call, so a registrar can use it in whatever order the static objects are
  // set up.
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::Add(const std::string& name, std::type_index type) {
  auto& slot = byName_[name];
  // The lookup above has already made the entry, so the first type gets 1 - 1 = 0; a repeated name
  // keeps its number.
  const int index = slot ? slot->index : static_cast<int>(byName_.size()) - 1;
  if (slot) Log::Error("component type \"", name, "\" registered twice");
  slot = std::make_unique<TypeInfo>();
  slot->index = index;
  slot->name = name;
  slot->type = type;
  byType_[type] = slot.get();
  return *slot;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [n, t] : byName_) out.push_back(t.get());
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
  return out;
}

}  // namespace engine
