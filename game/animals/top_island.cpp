/*
 * Runs an animal's stay on the island, from waiting to being carried to being parked on a top
 * spot. AnimalFreedomState switches body, collider, drawing layer and scale between waiting and in
 * play. TopIslandManager watches its trigger, times a carried candidate and then calls
 * PotentiallyGoOnTheIsland, which stores the spot in currentTopOfTheIsland. OnStopDrag reads that
 * handle, so letting go before the wait has ended parks nothing. The hooks installed at start-up
 * let the drag helpers and the saved pictures use the same state.
 */
#include "game/animals/top_island.h"

#include <algorithm>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/drawable.h"
#include "game/app/global_vars.h"
#include "game/common/animal_state_hooks.h"
#include "game/common/snapshot_hooks.h"
#include "game/common/sound_events.h"
#include "game/drag/draggable.h"
#include "game/util/scene_object_extensions.h"

namespace zoravel {

ZV_COMPONENT(AnimalFreedomState) {
  t.field("initialPercentage", &AnimalFreedomState::initialPercentage);
  t.field("smallerPercentage", &AnimalFreedomState::smallerPercentage);
  t.field("growingDuration", &AnimalFreedomState::growingDuration);
  t.method("OnStartDrag", &AnimalFreedomState::OnStartDrag);
  t.method("OnStopDrag", &AnimalFreedomState::OnStopDrag);
  t.method("RemoveFromIsland", &AnimalFreedomState::RemoveFromIsland);
}
ZV_COMPONENT(TopIslandManager) {
  t.field("animalInTheIsland", &TopIslandManager::animalInTheIsland);
  t.field("secondsToWait", &TopIslandManager::secondsToWait);
}

namespace {
// What the drag helpers and the saved pictures ask about an animal of this kind.
const bool installed = [] {
  // An object without AnimalFreedomState gets false here, as in the next two hooks, so other kinds
  // of object can be asked about too.
  AnimalStateHooks::isScalingUp = [](const engine::Object& o) {
    auto* f = o.GetComponent<AnimalFreedomState>();
    return f && f->IsScalingUp;
  };
  // An animal waiting where the level put it is not saved; one parked on a top spot is, so that
  // the picture reopens with it there.
  SnapshotHooks::isWaitingOnIsland = [](engine::Object& o) {
    auto* f = o.GetComponent<AnimalFreedomState>();
    return f && f->isOnTheIsland && !TopIslandManager::SpotOf(o);
  };
  SnapshotHooks::parkRestored = [](engine::Object& o, engine::Vec3 saved) {
    auto* f = o.GetComponent<AnimalFreedomState>();
    if (!f) return false;
    // The first spot within reach takes the animal; false tells the caller that no spot did.
    // Squared distances avoid a root, and z is ignored: offsets 0.6 and 0.7 give 0.85, within the
    // reach of 1, while 0.8 and 0.7 give 1.13 and are passed over.
    for (TopIslandManager* spot : engine::World::Get().FindObjectsOfType<TopIslandManager>()) {
      const engine::Vec3 place = spot->ParkingPlace();
      const float dx = saved.x - place.x, dy = saved.y - place.y;
      if (dx * dx + dy * dy > TopIslandManager::kParkedReach * TopIslandManager::kParkedReach) continue;
      spot->Park(o);
      return true;
    }
    return false;
  };
  // A restored animal leaves the island before it is placed. Only the island's own step: the
  // animal state's pick-up would leave it carried by no finger.
  SnapshotHooks::removeFromIsland = [](engine::Object& o) {
    if (auto* f = o.GetComponent<AnimalFreedomState>()) f->RemoveFromIsland();
  };
  return true;
}();

engine::PolygonCollider2D* Shape(engine::Object& o) { return o.GetComponent<engine::PolygonCollider2D>(); }
}  // namespace

// ---- the animal ----

void AnimalFreedomState::SetDrawing(const char* layer, int order) {
  // The picture may be a Drawable, a skeleton or both, so whichever is present gets the same layer
  // and order.
  if (auto* d = GetComponent<engine::Drawable>()) {
    d->sortingLayerName = layer;
    d->sortingOrder = order;
  }
  if (auto* s = GetComponent<engine::SkeletonAnimation>()) {
    s->sortingLayerName = layer;
    s->sortingOrder = order;
  }
}

void AnimalFreedomState::Start() {
  // normalScale must be taken before MakeSmall runs, because every later size is worked out from
  // it.
  normalScale = transform().localScale();
  PutIntoTheIsland();
  StartRoutine(MakeSmall());
}

void AnimalFreedomState::PutIntoTheIsland() {
  isOnTheIsland = true;
  // A kinematic body ignores gravity, and a trigger collider pushes nothing. Clearing the velocity
  // keeps motion left over from a drag or fall from carrying the waiting animal away.
  if (auto* body = GetComponent<engine::Rigidbody2D>()) {
    body->SetBodyType(engine::RigidbodyType2D::Kinematic);
    SceneObjectExtensions::ResetVelocity(*body);
    body->Sleep();
  }
  if (auto* shape = Shape(object())) shape->isTrigger = true;
  SetDrawing("Animals_before", 0);
}

void AnimalFreedomState::WaitOnTheIsland() {
  PutIntoTheIsland();
  StartRoutine(MakeSmall());
}

engine::Routine AnimalFreedomState::MakeSmall() {
  co_await engine::WaitSeconds{0.01f};
  // The percentage gives an amount to subtract, not a factor: with 0.9, d is 0.1, so a normal
  // scale of 1 becomes 0.9 and a scale of 2 becomes 1.9. The x scale comes from normalScale, which
  // drops a mirrored facing.
  const float d = 1 - initialPercentage;
  transform().SetLocalScale({normalScale.x - d, normalScale.y - d, normalScale.z - d});
}

void AnimalFreedomState::OnStartDrag() {
  RemoveFromIsland();
  isDragging = true;
}

void AnimalFreedomState::RemoveFromIsland() {
  // Makes repeated calls harmless: an animal already in play keeps its body, makes no second sound
  // and starts no new tween.
  if (!isOnTheIsland) return;
  isOnTheIsland = false;
  if (auto* body = GetComponent<engine::Rigidbody2D>()) body->SetBodyType(engine::RigidbodyType2D::Dynamic);
  if (auto* shape = Shape(object())) shape->isTrigger = false;
  SetDrawing("Animals", 11);
  SoundEvents::FireEvent(SoundEvent::AnimalIsLeavingIsland, &object(), false);
  // With the default values and a normal scale of 1, the animal squashes to 0.85 in 0.25 s, then
  // bounces back to 1 in another 0.25 s.
  const float squash = 1 - smallerPercentage;
  // The tween's callback may run after the component is gone, so it holds a handle and checks it
  // instead of capturing this.
  engine::Handle<AnimalFreedomState> self(this);
  scaling_.Kill(false);
  IsScalingUp = true;
  engine::Sequence grow = engine::Tween::NewSequence(&object());
  grow.Append(engine::Tween::Scale(&object(),
                                   engine::Vec3{normalScale.x - squash, normalScale.y - squash, normalScale.z - squash},
                                   growingDuration / 2))
      .Append(engine::Tween::Scale(&object(), normalScale, growingDuration / 2).SetEase(engine::Ease::OutBounce))
      .OnComplete([self] {
        if (AnimalFreedomState* s = self.get()) s->IsScalingUp = false;
      });
  scaling_ = grow;
  // Forgets the spot the animal was parked on; otherwise letting go at once, anywhere, would send
  // it back there.
  currentTopOfTheIsland.reset();
}

engine::Routine AnimalFreedomState::ScaleAfterAMoment(engine::Vec3 target) {
  co_await engine::WaitSeconds{0.01f};
  engine::Handle<AnimalFreedomState> self(this);
  // The running scale tween is stopped first, so that two tweens never pull the scale towards
  // different sizes.
  scaling_.Kill(false);
  IsScalingUp = true;
  scaling_ = engine::Tween::Scale(&object(), target, growingDuration).OnComplete([self] {
    if (AnimalFreedomState* s = self.get()) s->IsScalingUp = false;
  });
}

void AnimalFreedomState::PotentiallyGoOnTheIsland(TopIslandManager* spot) {
  // The flag pairs this with LeavePotentiallyGoingOnTheIsland: each acts only on a change, so
  // repeated trigger events cause no extra tween or sound.
  if (potentiallyGoingToTheIsland) return;
  potentiallyGoingToTheIsland = true;
  const float d = 1 - initialPercentage;
  // The facing is read now, before the routine's short wait. An animal facing left with normal
  // scale 1 gets the target (-0.9, 0.9, 0.9), so it shrinks without turning round.
  StartRoutine(ScaleAfterAMoment({FacingSign() * (normalScale.x - d), normalScale.y - d, normalScale.z - d}));
  currentTopOfTheIsland = spot;
  SoundEvents::FireEvent(SoundEvent::AnimalReadyToGoToTheIsland, &object(), false);
}

void AnimalFreedomState::LeavePotentiallyGoingOnTheIsland() {
  if (!potentiallyGoingToTheIsland) return;
  potentiallyGoingToTheIsland = false;
  StartRoutine(ScaleAfterAMoment({FacingSign() * normalScale.x, normalScale.y, normalScale.z}));
  currentTopOfTheIsland.reset();
  SoundEvents::FireEvent(SoundEvent::AnimalWontGoToTheIsland, &object(), false);
}

void AnimalFreedomState::OnStopDrag() {
  isDragging = false;
  // The handle is empty unless the spot has accepted the animal, or if the spot has been
  // destroyed; the drop is then an ordinary one.
  TopIslandManager* spot = currentTopOfTheIsland.get();
  if (!spot) return;
  GlobalVars::returnToBoatDisabled = true;
  if (auto* d = GetComponent<Draggable>()) {
    // A parked animal must not stay listed as carried or as pressing on a border, since those
    // lists are shared by the whole game.
    GlobalVars::draggedObjects.Remove(d);
    GlobalVars::onBordersObjects.Remove(d);
  }
  spot->PutAnimalIntoTheIsland(&object());
  WaitOnTheIsland();
  SoundEvents::FireEvent(SoundEvent::AnimalWentToTheIsland, &object(), false);
}

// ---- the top spot ----

void TopIslandManager::Start() {
  // Taken once, so the spot keeps its place after its first animal has been carried off.
  if (engine::Object* a = animalInTheIsland.get()) onTheIslandPosition = a->transform().position();
  else onTheIslandPosition = transform().position();  // no animal placed on it: the spot is its own place
}

bool TopIslandManager::IsInside(const engine::Object* o) const {
  for (const auto& h : listOfInsideAnimals)
    if (h.get() == o) return true;
  return false;
}

void TopIslandManager::OnTriggerEnter2D(engine::Collider2D& other) {
  if (animalInTheIsland) return;
  engine::Object& o = other.object();
  auto* freedom = o.GetComponent<AnimalFreedomState>();
  // Only a carried animal's box collider counts. Its polygon shape may touch the trigger as well
  // and would otherwise report the same animal twice.
  if (!freedom || !freedom->isDragging || !dynamic_cast<engine::BoxCollider2D*>(&other)) return;
  // Entries of destroyed animals are dropped first, or one of them would block the spot for every
  // later candidate.
  listOfInsideAnimals.erase(std::remove_if(listOfInsideAnimals.begin(), listOfInsideAnimals.end(),
                                           [](const auto& h) { return !h; }),
                            listOfInsideAnimals.end());
  // One candidate at a time: a second animal carried in while the first is inside is not timed.
  if (!listOfInsideAnimals.empty()) return;
  listOfInsideAnimals.push_back(&o);
  StartRoutine(TimeCandidate(&o));
}

engine::Routine TopIslandManager::TimeCandidate(engine::Handle<engine::Object> animal) {
  co_await engine::WaitSeconds{secondsToWait};
  engine::Object* o = animal.get();
  // The animal may have been destroyed or carried out during the wait; in either case nothing
  // happens.
  if (!o || !IsInside(o)) co_return;
  if (auto* freedom = o->GetComponent<AnimalFreedomState>()) freedom->PotentiallyGoOnTheIsland(this);
}

void TopIslandManager::OnTriggerExit2D(engine::Collider2D& other) {
  engine::Object& o = other.object();
  auto* freedom = o.GetComponent<AnimalFreedomState>();
  if (!freedom || !dynamic_cast<engine::BoxCollider2D*>(&other)) return;
  // Carrying the parked animal off frees the spot for the next one.
  if (animalInTheIsland.get() == &o) animalInTheIsland.reset();
  listOfInsideAnimals.erase(std::remove_if(listOfInsideAnimals.begin(), listOfInsideAnimals.end(),
                                           [&o](const auto& h) { return !h || h.get() == &o; }),
                            listOfInsideAnimals.end());
  freedom->LeavePotentiallyGoingOnTheIsland();
}

engine::Vec3 TopIslandManager::ParkingPlace() const {
  float sceneX = 0;
  if (engine::Object* scene = engine::World::Get().Find("GameScene")) sceneX = scene->transform().position().x;
  else engine::Log::Warn("the top island needs an object named \"GameScene\"; its spot is taken as at x 0");
  // Only the block's x is added: a spot taken at x 3 with GameScene at x -10 gives -7.
  return onTheIslandPosition + engine::Vec3{sceneX, 0, 0};
}

void TopIslandManager::PutAnimalIntoTheIsland(engine::Object* newAnimal) {
  if (!newAnimal) return;
  animalInTheIsland = newAnimal;
  // The spot is marked as taken before the 0.5 s glide ends, so no other animal can become a
  // candidate meanwhile.
  engine::Tween::Move(newAnimal, ParkingPlace(), 0.5f);
}

TopIslandManager* TopIslandManager::SpotOf(const engine::Object& animal) {
  for (TopIslandManager* spot : engine::World::Get().FindObjectsOfType<TopIslandManager>())
    if (spot->animalInTheIsland.get() == &animal) return spot;
  return nullptr;
}

void TopIslandManager::Park(engine::Object& animal) {
  // The animal the level parked here may stand elsewhere in the picture: the spot is this one's.
  animalInTheIsland = &animal;
  if (auto* f = animal.GetComponent<AnimalFreedomState>()) f->WaitOnTheIsland();
  animal.transform().SetPosition(ParkingPlace());
}

}  // namespace zoravel
