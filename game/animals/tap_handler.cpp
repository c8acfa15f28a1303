#include "game/animals/tap_handler.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/registry.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "game/drag/drag_rigid_body_2d.h"

namespace zoravel {

using namespace engine;

ZV_COMPONENT(TapHandler) {
  t.field("layerName", &TapHandler::layerName);
  t.sendsRequired("OnStartTapping");
  t.sendsRequired("OnStopTapping");
}

uint32_t TapHandler::MaskOfLayer(const std::string& name) {
  const int layer = Project::Get().LayerFromName(name);
  return 1u << (static_cast<unsigned>(layer) & 31u);
}

Collider2D* TapHandler::ColliderUnder(Vec2 screenPoint, uint32_t mask) {
  Camera* cam = Camera::main();
  if (!cam || !Screen::HasArea()) return nullptr;
  // The camera looks straight along the depth axis: what lies under the finger is what is touched.
  const Vec3 world = cam->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0});
  return Physics2D::OverlapPoint(world.xy(), static_cast<int>(mask));
}

void TapHandler::Start() {
  layerMask = MaskOfLayer(layerName);
  if (Project::Get().LayerFromName(layerName) < 0)
    Log::Warn("TapHandler on \"", object().name, "\": no layer named \"", layerName,
              "\"; only colliders on layer 31 can be tapped");
}

bool TapHandler::Hits(const Touch& touch) const {
  Collider2D* hit = ColliderUnder(touch.position, layerMask);
  return hit && &hit->object() == &object() && !TakenByTheDragDriver(touch.position);
}

// A finger that lands on an animal picks the animal up: the creature behind it is not tapped.
bool TapHandler::TakenByTheDragDriver(Vec2 screenPoint) {
  for (DragRigidBody2D* driver : World::Get().FindObjectsOfType<DragRigidBody2D>())
    if (ColliderUnder(screenPoint, static_cast<uint32_t>(int(driver->draggableLayers)))) return true;
  return false;
}

void TapHandler::Update() {
  const std::vector<Touch> touches = Input::touches();  // receivers may touch the input; keep our copy
  Handle<Component> self(this);

  for (const Touch& t : touches)
    if (t.phase == TouchPhase::Began && Hits(t)) currentTouches[t.fingerId] = t;

  if (!currentTouches.empty() && !IsMouseTapped) {
    IsMouseTapped = true;
    object().SendMessage("OnStartTapping", {}, true);
    if (!self.get()) return;
  }

  for (const Touch& t : touches)
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) currentTouches.erase(t.fingerId);
  // A finger that went up while this object was inactive never showed us its end: it is not down
  // any more, so it holds no tap.
  for (auto it = currentTouches.begin(); it != currentTouches.end();) {
    const int id = it->first;
    const bool down = std::any_of(touches.begin(), touches.end(), [id](const Touch& t) { return t.fingerId == id; });
    it = down ? std::next(it) : currentTouches.erase(it);
  }

  if (currentTouches.empty() && IsMouseTapped) {
    IsMouseTapped = false;
    object().SendMessage("OnStopTapping", {}, true);
  }
}

}  // namespace zoravel
