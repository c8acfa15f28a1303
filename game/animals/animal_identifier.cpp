/*
 * Gives each animal kind its spelled name and hands the same list to the engine's enum name table
 * during static initialization, so both lookups agree.
 */
#include "game/animals/animal_identifier.h"

#include <vector>

#include "engine/core/registry.h"

namespace zoravel {

namespace {
// Built on first call, so the initializer below can use it at once. Position is the enum value:
// Elephant = 17 reads index 17, so a new kind must take the same place in both.
const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = {
      "Unnamed",  "Brontosaurus", "Triceratops", "Glyptodon", "Spinosaurus", "Elasmosaurus", "Stegosaurus",
      "Mammouth", "TRex",         "Kangaroo",    "Kiwi",      "Echidna",     "Koala",        "Wombat",
      "Platypus", "Lemur",        "Chamaleon",   "Elephant",  "Crocodile",   "Zebra",        "Hippo",
      "Giraffe",  "Flamingo",     "Rhino",       "Lion",      "Penguin",     "PolarBear",    "Seal",
      "Walrus",   "ArcticFox",    "SnowyOwl",    "Reindeer",  "Puffin"};
  return names;
}
const bool namesRegistered = (engine::EnumNames<AnimalIdentifier::Type>::names = Names(), true);
const bool levelNames = (engine::EnumNames<AnimalIdentifier::Level>::names = {"Savana", "Dinosaurs", "Australia", "Pole"}, true);
}  // namespace

ZV_COMPONENT(AnimalIdentifier) { t.field("type", &AnimalIdentifier::type); }

const std::string& AnimalIdentifier::TypeName(Type t) {
  static const std::string none = "Unnamed";
  int i = static_cast<int>(t);
  // A number outside 0..32 yields "Unnamed" instead of reading past the list.
  return i >= 0 && i < kTypeCount ? Names()[static_cast<size_t>(i)] : none;
}

}  // namespace zoravel
