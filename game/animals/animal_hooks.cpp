// The animal components answer what the drag and picture subsystems ask about an animal object.
#include "game/animals/animal_state.h"
#include "game/animals/dinosaur_state.h"
#include "game/common/animal_state_hooks.h"

namespace zoravel {

namespace {
const bool installed = [] {
  AnimalStateHooks::isDragging = [](const engine::Object& o) {
    if (auto* a = o.GetComponent<AnimalState>()) return a->isDragging;
    if (auto* d = o.GetComponent<DinosaurState>()) return d->isDragging;
    return false;
  };
  return true;
}();
}  // namespace

}  // namespace zoravel
