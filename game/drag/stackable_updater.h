// Which animals stand on the boat. Every animal and the boat carry a StackableUpdater; the boat's
// instance floods upwards from the boat every frame through the bodies' contacts: an animal reached
// that way is stacked unless a finger holds it (a held animal still passes the flood on), and an
// animal whose origin is lower than the boat's neither counts nor passes it on. Each change is told
// to the animal with "OnStartStackable" / "OnStopStackable" (a receiver is expected; a missing one
// is logged and play goes on). Whether an instance is the boat is read at its start.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/physics/rigidbody2d.h"

namespace zoravel {

class StackableUpdater : public engine::Component {
 public:
  // Contact points followed per body.
  static constexpr int kMaxContacts = 20;

  bool ImTheBoat = false;
  bool ImStacked = false;
  bool IWasStacked = false;
  // Boat only: every other instance of the scene, gathered at start.
  std::vector<engine::Handle<StackableUpdater>> animals;

  void Start() override;
  void Update() override;

  void OnStartDrag() { ImDragged = true; }
  void OnStopDrag() { ImDragged = false; }
  bool dragged() const { return ImDragged; }

  // The boat's work of one frame: flood, then notify (public for tests and benchmarks).
  void Recompute();

 private:
  void Flood();
  void Notify();
  engine::Rigidbody2D* body();

  bool ImDragged = false;
  bool AlreadyProcessed = false;
  engine::Handle<engine::Rigidbody2D> body_;
  // Reached by the last flood (animals gathered later are reset from here too).
  std::vector<engine::Handle<StackableUpdater>> reached_;
  std::vector<StackableUpdater*> pending_;
};

}  // namespace zoravel
