// The top island: animals of this kind wait in their starting places, small and behind the animals
// in play, until a child picks them up; a carried animal held for 2 s on the island's top spot
// shrinks as a sign it may stay, and when let go there it glides onto the spot and waits again.
#pragma once

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/vec.h"
#include "engine/tween/tween.h"

namespace zoravel {

class TopIslandManager;

class AnimalFreedomState : public engine::Component {
 public:
  bool potentiallyGoingToTheIsland = false;
  bool IsScalingUp = false;
  bool isOnTheIsland = true;
  float initialPercentage = 0.9f;
  float smallerPercentage = 0.85f;
  float growingDuration = 0.5f;
  engine::Vec3 normalScale{1, 1, 1};
  bool isDragging = false;
  engine::Handle<TopIslandManager> currentTopOfTheIsland;

  void Start() override;
  void OnStartDrag();
  void OnStopDrag();

  void RemoveFromIsland();
  void PotentiallyGoOnTheIsland(TopIslandManager* potentialTopOfTheIsland);
  void LeavePotentiallyGoingOnTheIsland();
  bool CanGoOnTheIsland() const { return isDragging; }
  void PutIntoTheIsland();
  // Put into the island and, a moment later, made small, facing right: how an animal parks.
  void WaitOnTheIsland();

 private:
  engine::Routine MakeSmall();
  engine::Routine ScaleAfterAMoment(engine::Vec3 target);
  void SetDrawing(const char* layer, int order);
  float FacingSign() const { return transform().localScale().x < 0 ? -1.0f : 1.0f; }
  engine::Tween scaling_;
};

class TopIslandManager : public engine::Component {
 public:
  engine::Handle<engine::Object> animalInTheIsland;
  float secondsToWait = 2;
  std::vector<engine::Handle<engine::Object>> listOfInsideAnimals;
  engine::Vec3 onTheIslandPosition;

  void Start() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void OnTriggerExit2D(engine::Collider2D& other) override;
  void PutAnimalIntoTheIsland(engine::Object* newAnimal);
  // Where a parked animal stands: the spot's place, carried along with the game block.
  engine::Vec3 ParkingPlace() const;
  // A picture's animal put back on the spot at once, waiting and small.
  void Park(engine::Object& animal);
  // The spot the animal is parked on, if any.
  static TopIslandManager* SpotOf(const engine::Object& animal);
  // A saved animal this close to a spot's place was parked there (or gliding onto it).
  static constexpr float kParkedReach = 1.0f;

 private:
  engine::Routine TimeCandidate(engine::Handle<engine::Object> animal);
  bool IsInside(const engine::Object* o) const;
};

}  // namespace zoravel
