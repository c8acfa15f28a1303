// Which animal an object is, and which level it belongs to. Both are stored as these integers in
// scenes and used by the menu: never renumber.
#pragma once

#include <string>

#include "engine/core/object.h"

namespace zoravel {

class AnimalIdentifier : public engine::Component {
 public:
  enum class Level : int { Savana = 0, Dinosaurs = 1, Australia = 2, Pole = 3 };
  enum class Type : int {
    Unnamed = 0,
    Brontosaurus = 1,
    Triceratops = 2,
    Glyptodon = 3,
    Spinosaurus = 4,
    Elasmosaurus = 5,
    Stegosaurus = 6,
    Mammouth = 7,
    TRex = 8,
    Kangaroo = 9,
    Kiwi = 10,
    Echidna = 11,
    Koala = 12,
    Wombat = 13,
    Platypus = 14,
    Lemur = 15,
    Chamaleon = 16,
    Elephant = 17,
    Crocodile = 18,
    Zebra = 19,
    Hippo = 20,
    Giraffe = 21,
    Flamingo = 22,
    Rhino = 23,
    Lion = 24,
    // The polar herd, after every older kind so that no stored number moves.
    Penguin = 25,
    PolarBear = 26,
    Seal = 27,
    Walrus = 28,
    ArcticFox = 29,
    SnowyOwl = 30,
    Reindeer = 31,
    Puffin = 32,
  };
  static constexpr int kTypeCount = 33;

  Type type = Type::Unnamed;

  // "Elephant", "TRex", ...: the name of a kind as scenes and sound banks spell it.
  static const std::string& TypeName(Type t);
};

}  // namespace zoravel
