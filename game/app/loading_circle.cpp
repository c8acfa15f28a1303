/*
 * Turns the element by speed times frame time: at -200, a 0.02 s frame gives -4 degrees.
 */
#include "game/app/loading_circle.h"

#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace zoravel {

ZV_COMPONENT(LoadingCircle) { t.field("rotateSpeed", &LoadingCircle::rotateSpeed); }

void LoadingCircle::Update() {
  if (rectComponent) rectComponent->RotateZ(rotateSpeed * engine::Time::deltaTime);
}

}  // namespace zoravel
