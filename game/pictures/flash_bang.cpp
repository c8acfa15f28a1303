/*
 * Fades a canvas group linearly from opaque to clear. Start finds and hides the canvas, Shoot
 * shows it and raises the flash flag, and Update lowers alpha by the frame time until zero, then
 * hides it again.
 */
#include "game/pictures/flash_bang.h"

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace zoravel {

ZV_COMPONENT(FlashBang) { t.method("Shoot", &FlashBang::Shoot); }

void FlashBang::Start() {
  engine::Object* canvas = engine::World::Get().FindIncludingInactive("Flash Canvas");
  if (!canvas) return;
  flashCanvas = canvas;
  myCG = canvas->GetComponent<engine::CanvasGroup>();
  if (engine::CanvasGroup* g = myCG.get()) {
    g->alpha = 0;
    g->interactable = false;
  }
  canvas->SetActive(false);
}

void FlashBang::Shoot() {
  flash = true;
  // A shot during a fade starts over from full alpha; at 0.02 s a frame the fade takes about 50
  // frames.
  if (engine::CanvasGroup* g = myCG.get()) g->alpha = 1;
  if (engine::Object* c = flashCanvas.get()) c->SetActive(true);
}

void FlashBang::Update() {
  if (!flash) return;
  engine::CanvasGroup* g = myCG.get();
  if (!g) {
    flash = false;
    return;
  }
  g->alpha -= engine::Time::deltaTime;
  if (g->alpha <= 0) {
    g->alpha = 0;
    flash = false;
    if (engine::Object* c = flashCanvas.get()) c->SetActive(false);
  }
}

}  // namespace zoravel
