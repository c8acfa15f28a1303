#include "engine/render/camera.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"

namespace engine {

ZV_COMPONENT(Camera) {
  t.field("orthographicSize", &Camera::orthographicSize);
  t.field("backgroundColor", &Camera::backgroundColor);
  t.field("depth", &Camera::depth);
  t.field("viewport", &Camera::viewport);
}

Camera* Camera::main() {
  for (Object* o : World::Get().FindObjectsWithTag("MainCamera"))
    if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
  return nullptr;
}

float Camera::aspect() const {
  float h = Screen::height * viewport.height;
  return h > 0 ? Screen::width * viewport.width / h : 0.0f;
}

}  // namespace engine
