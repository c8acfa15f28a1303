/*
 * Gathers the active animals below the zoo, assigns them to cells of a sparse grid, swaps cells to
 * part equal colours, then sizes and positions each animal from its final cell. The grid is keyed
 * by signed row and column with (0, 0) in the middle, and it holds plain pointers that serve only
 * during the layout. Scene objects are not moved until the swaps are done, so the colour sweep
 * works on the grid alone.
 */
#include "game/menu/menu_animals_collection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/menu/menu_animal_shadow.h"

namespace zoravel {

ZV_COMPONENT(MenuAnimalsCollection) {
  t.field("zoo", &MenuAnimalsCollection::zoo);
  t.field("typicalAnimal", &MenuAnimalsCollection::typicalAnimal);
  t.field("animalsPerScreen", &MenuAnimalsCollection::animalsPerScreen);
  t.field("pixelsBetweenAnimals", &MenuAnimalsCollection::pixelsBetweenAnimals);
  t.field("activeScreenHeight", &MenuAnimalsCollection::activeScreenHeight);
}

namespace {
MenuAnimalManager* At(const MenuAnimalsCollection::Grid& grid, int r, int c) {
  auto row = grid.find(r);
  if (row == grid.end()) return nullptr;
  auto cell = row->second.find(c);
  return cell == row->second.end() ? nullptr : cell->second;
}
}  // namespace

std::vector<MenuAnimalManager*> MenuAnimalsCollection::NeighboursOf(const Grid& grid, int r, int c) {
  std::vector<MenuAnimalManager*> out;
  const int offsets[6][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}};
  for (const auto& o : offsets)
    if (MenuAnimalManager* m = At(grid, r + o[0], c + o[1])) out.push_back(m);
  return out;
}

float MenuAnimalsCollection::TemperatureGain(const Grid& grid, int r, int c, const std::string& fromColor,
                                             const std::string& toColor) {
  float gain = 0;
  for (MenuAnimalManager* n : NeighboursOf(grid, r, c)) {
    // Going from red to blue beside two reds and one blue gives 1 - 2 = -1, one equal neighbour
    // fewer.
    if (n->mainColor == toColor) gain += 1;
    else if (n->mainColor == fromColor) gain -= 1;
  }
  return gain;
}

float MenuAnimalsCollection::TemperatureGainAtSwap(const Grid& grid, int r, int c, int rr, int cc) {
  MenuAnimalManager* a = At(grid, r, c);
  MenuAnimalManager* b = At(grid, rr, cc);
  if (!a || !b) return 0;  // a hole swaps with nothing
  // Without this test TemperatureGain would count each neighbour of that colour as a gain,
  // although such a swap changes nothing.
  if (a->mainColor == b->mainColor) return 0;  // equal colours: nothing to gain
  // The first term gives b's cell the colour of a, the second gives a's cell the colour of b. Both
  // read the grid as it stands before the swap; a negative sum means fewer equal neighbours.
  return TemperatureGain(grid, rr, cc, b->mainColor, a->mainColor) + TemperatureGain(grid, r, c, a->mainColor, b->mainColor);
}

MenuAnimalsCollection::Grid MenuAnimalsCollection::Fill(const std::vector<MenuAnimalManager*>& list, int rows) {
  Grid grid;
  int r = 0, c = 0, placed = 0;
  for (MenuAnimalManager* m : list) {
    grid[r][c] = m;
    ++placed;
    // With 3 rows the first column takes rows 0, -1, 1, and the fourth animal opens column -1 at
    // row 0. With rows at 0 or below, the column never changes.
    if (rows > 0 && placed % rows == 0) {
      r = 0;
      c = Step(c);
    } else {
      r = Step(r);
    }
  }
  return grid;
}

int MenuAnimalsCollection::SpreadColours(Grid& grid) {
  // The bounds below read the first and last row, which an empty map does not have.
  if (grid.empty()) return 0;
  int minR = grid.begin()->first, maxR = grid.rbegin()->first, minC = 0, maxC = 0;
  for (const auto& [row, cells] : grid) {
    if (cells.empty()) continue;
    minC = std::min(minC, cells.begin()->first);
    maxC = std::max(maxC, cells.rbegin()->first);
  }
  int swaps = 0;
  for (int r = minR; r <= maxR; ++r)
    for (int c = minC; c <= maxC; ++c)
      for (int rr = maxR; rr >= minR; --rr)
        for (int cc = maxC; cc >= minC; --cc) {
          if (rr == r && cc == c) continue;
          // Looked up again for each partner, because an earlier swap may have put another animal
          // at (r, c).
          MenuAnimalManager* a = At(grid, r, c);
          MenuAnimalManager* b = At(grid, rr, cc);
          if (!a || !b) continue;
          // Only a strict improvement swaps; a sum of 0 leaves both animals in place. Swaps take
          // effect at once, so later comparisons see the changed grid.
          if (TemperatureGainAtSwap(grid, r, c, rr, cc) < 0) {
            grid[r][c] = b;
            grid[rr][cc] = a;
            engine::Log::Info("Swapped " + a->object().name + " with " + b->object().name);
            ++swaps;
          }
        }
  return swaps;
}

void MenuAnimalsCollection::Start() {
  const int rows = static_cast<int>(std::nearbyint(animalsPerScreen.y));  // halves to the even neighbour
  animalsPerScreen.y = static_cast<float>(rows);
  // The remainder and the cell height below divide by rows. A setting of 0.5 rounds to 0 and also
  // stops here.
  if (rows <= 0) {
    engine::Log::Warn("MenuAnimalsCollection: no rows; the herd is not laid out");
    return;
  }

  // The herd, in hierarchy order; a shadow's coloured copy is no animal of its own.
  std::vector<MenuAnimalManager*> list;
  std::function<void(engine::Object&)> gather = [&](engine::Object& o) {
    // An inactive object takes its whole subtree out of the herd.
    if (!o.activeInHierarchy()) return;
    if (auto* m = o.GetComponent<MenuAnimalManager>()) {
      const auto* shadow = o.GetComponent<MenuAnimalShadow>();
      if (!shadow || !shadow->ImTheChild) list.push_back(m);
    }
    for (engine::Object* child : o.transform().children()) gather(*child);
  };
  // The walk finishes before the placement re-parents anything, so the hierarchy holds still while
  // it is read.
  if (engine::Object* z = zoo.get())
    for (engine::Object* child : z->transform().children()) gather(*child);
  animals.clear();
  for (MenuAnimalManager* m : list) animals.emplace_back(m);
  if (list.size() % static_cast<size_t>(rows) != 0)
    engine::Log::Warn("MenuAnimalsCollection: " + std::to_string(list.size()) + " animals do not fill " +
                      std::to_string(rows) + " rows; the last column has holes");

  Grid grid = Fill(list, rows);
  SpreadColours(grid);

  // The herd fills its own rectangle (a page of the menu) when it has one, else the screen, in
  // canvas units.
  float screenW = 0, screenH = 0;
  if (auto* own = GetComponent<engine::RectTransform>()) {
    const engine::Rect r = own->rect();
    screenW = r.width;
    screenH = r.height;
  } else {
    engine::UiPlacement at = engine::RectTransform::Place(object());
    const float scale = at.canvas && at.canvas->scaleFactor() > 0 ? at.canvas->scaleFactor() : 1.0f;
    // Screen sizes are in pixels: 1920 pixels at a scale factor of 1.5 make 1280 canvas units.
    screenW = static_cast<float>(engine::Screen::width) / scale;
    screenH = static_cast<float>(engine::Screen::height) / scale;
  }
  const float cellHeight = activeScreenHeight * screenH / static_cast<float>(rows);
  // Without a positive count per screen width the cells are square.
  const float cellWidth = animalsPerScreen.x > 0 ? screenW / animalsPerScreen.x : cellHeight;
  const float typical = typicalAnimal ? typicalAnimal->skeletonHeight() : 0.0f;
  // A cell 128 units high with a margin of 8 leaves 112, so a typical height of 200 gives a scale
  // of 0.56. Without a usable height the scale is 1.
  const float s = typical > 0 ? (cellHeight - 2 * pixelsBetweenAnimals.y) / typical : 1.0f;
  // A vertical shift in cells: 3 rows stand at -1.1, -0.1 and 0.9, while 4 rows, numbered -2 to 1,
  // stand at -1.8 to 1.2.
  const float k = rows % 2 == 1 ? -0.1f : 0.2f;

  for (auto row = grid.rbegin(); row != grid.rend(); ++row) {
    for (auto cell = row->second.rbegin(); cell != row->second.rend(); ++cell) {
      MenuAnimalManager* m = cell->second;
      const int r = row->first, c = cell->first;
      engine::Object& o = m->object();
      // Re-parented in placement order: the lower rows come last and are drawn in front.
      o.transform().SetParent(nullptr, false);
      o.transform().SetParent(&transform(), false);
      o.transform().SetLocalScale({s, s, s});
      o.SetActive(true);
      // In C++ -1 % 2 is -1, so abs makes rows -1 and 1 shift the same way: column 1 in row -1
      // lands at half a cell width.
      if (auto* rect = o.GetComponent<engine::RectTransform>())
        rect->anchoredPosition = {cellWidth * (static_cast<float>(c) - 0.5f * static_cast<float>(std::abs(r % 2))),
                                  cellHeight * (static_cast<float>(r) + k)};
      // Renamed last, so the swap log above still shows the plain names.
      o.name = std::to_string(c) + ", " + std::to_string(r) + ": " + o.name;
    }
  }
}

}  // namespace zoravel
