// The menu's herd, laid out once when the menu starts on a staggered grid that fills a band of the
// screen: the animals below `zoo` go into the grid's cells in list order, each column from the
// middle row outwards (down first) and the columns from the middle outwards (left first); one
// greedy sweep of swaps then keeps equal main colours apart; every cell is then placed, odd rows
// half a cell to the left, and renamed "column, row: name".
//
// The band is measured in the collection's own rectangle when it has one (the herd then fits the
// page of the menu that holds it), else on the screen.
//
// The herd must fill whole columns; cells a partly filled last column leaves are holes that the
// sweep and the placement skip.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "game/menu/menu_animal_manager.h"

namespace zoravel {

class MenuAnimalsCollection : public engine::Component {
 public:
  using Grid = std::map<int, std::map<int, MenuAnimalManager*>>;

  engine::Handle<engine::Object> zoo;
  engine::Handle<engine::SkeletonGraphic> typicalAnimal;  // its height is an animal's reference size
  engine::Vec2 animalsPerScreen{6, 3};      // x: cells per screen width; y: rows (rounded at start)
  engine::Vec2 pixelsBetweenAnimals{0, 8};  // y: margin above and below each animal
  float activeScreenHeight = 0.5f;          // of the screen's height, filled by the rows
  std::vector<engine::Handle<MenuAnimalManager>> animals;

  void Start() override;

  // The animals at the six cells around (r, c) that exist: (r+1, c), (r-1, c), (r, c+1), (r, c-1),
  // (r+1, c+1), (r-1, c+1).
  static std::vector<MenuAnimalManager*> NeighboursOf(const Grid& grid, int r, int c);
  // How many more neighbours of (r, c) would share its colour if it changed from one to the other.
  static float TemperatureGain(const Grid& grid, int r, int c, const std::string& fromColor, const std::string& toColor);
  static float TemperatureGainAtSwap(const Grid& grid, int r, int c, int rr, int cc);
  // 0, -1, 1, -2, 2, ...: the step from one to the next.
  static int Step(int v) { return v < 0 ? -v : -v - 1; }
  // The grid filled in list order with `rows` rows (before the sweep).
  static Grid Fill(const std::vector<MenuAnimalManager*>& list, int rows);
  // The sweep of swaps; returns how many were made.
  static int SpreadColours(Grid& grid);
};

}  // namespace zoravel
