/*
 * Finds the drag camera through the main camera, not on its own object, so this component can sit
 * on another object; if either is absent it logs a warning and sets nothing up.
 */
#include "game/camera/drag_camera_controller.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "game/camera/drag_camera.h"

namespace zoravel {

ZV_COMPONENT(DragCameraController) {}

void DragCameraController::Start() {
  engine::Camera* cam = engine::Camera::main();
  DragCamera* drag = cam ? cam->object().GetComponent<DragCamera>() : nullptr;
  if (!drag) {
    engine::Log::Warn("DragCameraController on \"", object().name,
                      "\": the main camera has no DragCamera; the map cannot be dragged");
    return;
  }
  drag->ResetMapInfo(2048, 2048, {0, 0});
}

}  // namespace zoravel
