// The level's count of stacked animals, and the all-stacked message. Once every animal (in debug
// mode, `InDebugAnimals` of them) stands stacked for `SecToWait` seconds without the count dropping,
// "OnAllAnimalsStacked" goes to this object, with this object as argument, once per scene. Every
// frame it also draws the animals in order of height: the highest in front (sorting orders 1..n).
// In debug mode the count shows in the text object "TextStacked".
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/drag/stackable_updater.h"

namespace zoravel {

class StackCounter : public engine::Component {
 public:
  static constexpr const char* kTextName = "TextStacked";

  bool InDebug = true;
  int InDebugAnimals = 2;
  int SecToWait = 1;
  std::vector<engine::Handle<StackableUpdater>> animals;

  void Start() override;
  void Update() override;
  // The delayed check after the wait.
  void AllAnimalsStacked();

  // How many animals are stacked now, and how many the level needs.
  int CountStacked() const;
  int Target() const;
  bool waiting() const { return Waiting; }
  bool finished() const { return FinalAlreadyCalled; }
  // Gives the animals' renderers sorting orders 1, 2, 3... from the lowest to the highest.
  void SortByHeight();

 private:
  void ShowCount(int n);

  bool Waiting = false;
  bool AllStacked = false;
  bool FinalAlreadyCalled = false;
  engine::Handle<engine::Object> text_;
  struct Ranked {
    float y;
    engine::Object* object;
  };
  std::vector<Ranked> ranked_;
  int shown_ = -1;
};

}  // namespace zoravel
