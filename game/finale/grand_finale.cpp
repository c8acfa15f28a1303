/*
 * Plays the end of a level as a set of independent components that answer the same message. Those
 * with a Start look up or prepare what they need there, mostly as handles, and test them again at
 * use because the objects may be gone by then. Later steps are started with Invoke, a tween or a
 * routine, so the handlers return at once and the timing rests on the separate delays agreeing
 * with each other. Confetti sounds take their own path: a particle watcher sends a message that
 * the bang handler answers.
 */
#include "game/finale/grand_finale.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/drawable.h"
#include "engine/render/sprite_renderer.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween.h"
#include "engine/weather/weather_effects.h"
#include "game/animals/animal_state.h"
#include "game/animals/boat_state.h"
#include "game/app/global_vars.h"
#include "game/app/scene_list.h"
#include "game/app/scene_loader.h"
#include "game/common/sound_events.h"
#include "game/pictures/picture_maker_manager.h"
#include "game/sound/animal_sound_manager.h"
#include "game/util/scene_object_extensions.h"

namespace zoravel {

// The method names registered in this block are also the strings used with SendMessage and Invoke,
// so a rename has to change both places.
ZV_COMPONENT(GrandFinaleHandler) { t.method("OnGrandFinale", &GrandFinaleHandler::OnGrandFinale); }
ZV_COMPONENT(AnimalsFinalAnimation) {
  t.field("finalAnimation", &AnimalsFinalAnimation::finalAnimation);
  t.field("blinkingFinalAnimation", &AnimalsFinalAnimation::blinkingFinalAnimation);
  t.method("OnAllAnimalsStacked", &AnimalsFinalAnimation::OnAllAnimalsStacked);
}
ZV_COMPONENT(ConfettiFinale) {
  t.field("delay", &ConfettiFinale::delay);
  t.field("mainCamera", &ConfettiFinale::mainCamera);
  t.field("confettiTemplate", &ConfettiFinale::confettiTemplate);
  t.method("OnAllAnimalsStacked", &ConfettiFinale::OnAllAnimalsStacked);
  t.method("ShowConfetti", &ConfettiFinale::ShowConfetti);
}
ZV_COMPONENT(SetLevelWonGlobal) {
  t.field("value", &SetLevelWonGlobal::value);
  t.method("OnAllAnimalsStacked", &SetLevelWonGlobal::OnAllAnimalsStacked);
}
ZV_COMPONENT(SkyFinalAnimation) {
  t.field("mainCamera", &SkyFinalAnimation::mainCamera);
  t.field("initialColorInHex", &SkyFinalAnimation::initialColorInHex);
  t.field("finalColorInHex", &SkyFinalAnimation::finalColorInHex);
  t.field("duration", &SkyFinalAnimation::duration);
  t.field("clouds", &SkyFinalAnimation::clouds);
  t.field("cloudsDuration", &SkyFinalAnimation::cloudsDuration);
  t.method("OnAllAnimalsStacked", &SkyFinalAnimation::OnAllAnimalsStacked);
}
ZV_COMPONENT(SoundFinalAnimation) { t.method("OnAllAnimalsStacked", &SoundFinalAnimation::OnAllAnimalsStacked); }
ZV_COMPONENT(SunFinalAnimation) {
  t.field("mainCamera", &SunFinalAnimation::mainCamera);
  t.field("sunY", &SunFinalAnimation::sunY);
  t.field("sunXDifferenceWithCenter", &SunFinalAnimation::sunXDifferenceWithCenter);
  t.field("animationDuration", &SunFinalAnimation::animationDuration);
  t.field("ease", &SunFinalAnimation::ease);
  t.field("InDebug", &SunFinalAnimation::InDebug);
  t.method("OnAllAnimalsStacked", &SunFinalAnimation::OnAllAnimalsStacked);
  t.method("SunRise", &SunFinalAnimation::SunRise);
}
ZV_COMPONENT(TakeScreenshotForFinale) {
  t.field("boat", &TakeScreenshotForFinale::boat);
  t.field("mainCamera", &TakeScreenshotForFinale::mainCamera);
  t.field("delay", &TakeScreenshotForFinale::delay);
  t.method("OnAllAnimalsStacked", &TakeScreenshotForFinale::OnAllAnimalsStacked);
  t.method("TakeScreenshot", &TakeScreenshotForFinale::TakeScreenshot);
}
ZV_COMPONENT(ParticleLifetimeEvents) {}
ZV_COMPONENT(ConfettiExplosionsEventHandler) {
  t.method("OnParticleWasBorn", &ConfettiExplosionsEventHandler::OnParticleWasBorn);
}
ZV_COMPONENT(MoveToAnotherScene) {
  t.field("delay", &MoveToAnotherScene::delay);
  t.method("LoadAnotherScene", &MoveToAnotherScene::LoadAnotherScene);
}

namespace {
// Returns null after logging, so callers have to test the result or pass it to something that
// accepts null, as CollectUnder does.
engine::Object* Named(const std::string& name) {
  engine::Object* o = engine::World::Get().Find(name);
  if (!o) engine::Log::Warn("the finale needs an object named \"", name, "\"");
  return o;
}

// Replaces the contents of out instead of adding to them. A null root leaves the list empty, and
// the finale loops over it then do nothing.
template <class T>
void CollectUnder(engine::Object* root, std::vector<engine::Handle<T>>& out) {
  out.clear();
  if (!root) return;
  for (T* c : root->GetComponentsInChildren<T>(false)) out.push_back(c);
}

// The same freeze a finale animal gets: out of dragging, kinematic and still, drawn at order 0.
void Freeze(engine::Object& o) {
  o.layer = 0;
  // Being kinematic takes the body away from gravity and pushes, but a kinematic body can still
  // travel at the velocity it has, so the velocity is cleared as well.
  if (auto* body = o.GetComponent<engine::Rigidbody2D>()) {
    body->SetBodyType(engine::RigidbodyType2D::Kinematic);
    SceneObjectExtensions::ResetVelocity(*body);
  }
  if (auto* r = o.GetComponent<engine::Drawable>()) r->sortingOrder = 0;
  if (auto* s = o.GetComponent<engine::SkeletonAnimation>()) s->sortingOrder = 0;
}

// Sets out on both paths, so callers may ignore the result and still have a usable colour.
bool ParseColor(const std::string& text, engine::Color& out) {
  if (engine::Color::FromHex(text.c_str(), out)) return true;
  engine::Log::Warn("finale: \"", text, "\" is not a colour; white is used");
  out = engine::Color::white();
  return false;
}
}  // namespace

// ---- animals ----

void GrandFinaleHandler::OnGrandFinale() { Freeze(object()); }

// The lists are filled once, so an animal that joins the herd later takes no part. They are
// gathered separately by component: an animal without a GrandFinaleHandler is not frozen, yet it
// still changes its animation if it has an AnimalState.
void AnimalsFinalAnimation::Start() {
  engine::Object* herd = Named("Animals");
  CollectUnder(herd, animals);
  CollectUnder(herd, animalsSavana);
  CollectUnder(herd, animalSoundManagers);
  CollectUnder(Named("Boat"), boats);
}

void AnimalsFinalAnimation::OnAllAnimalsStacked() {
  GlobalVars::BackgroundDraggingEnable = false;
  // Sent as a message to the animal's object rather than called on the handler, so other
  // components there can answer it too.
  for (auto& h : animals)
    if (GrandFinaleHandler* g = h.get()) g->object().SendMessage("OnGrandFinale");
  for (auto& h : animalsSavana)
    if (AnimalState* a = h.get()) {
      a->ChangeAnimation(finalAnimation, blinkingFinalAnimation);
      a->DisableDrag();
    }
  for (auto& h : animalSoundManagers)
    if (AnimalSoundManager* m = h.get()) {
      // The mode is set first, so PlayFinalSound already runs with it on.
      m->InFinalModeState = true;
      m->PlayFinalSound();
    }
  for (auto& h : boats)
    if (BoatState* b = h.get()) b->DisableDrag();
}

// ---- confetti ----

void ConfettiFinale::ShowConfetti() {
  engine::Camera* cam = mainCamera.get();
  // With no camera or no template chosen the confetti is skipped without a word; only a chosen
  // template that yields no object is logged.
  if (!cam || confettiTemplate.empty()) return;
  engine::Object* confetti = engine::World::Get().Instantiate(confettiTemplate.name, &cam->transform());
  if (!confetti) engine::Log::Warn("finale: no confetti template \"", confettiTemplate.name, "\"");
}

void ParticleLifetimeEvents::Awake() { system_ = GetComponent<engine::ParticleSystem>(); }

// Detects a birth by the youngest age going down. While nothing is born that age only grows, say
// from 0.50 to 0.52; a new particle aged 0.01 is below 0.52 and sends the message. Several births
// in one frame give one message. An empty system keeps the last age, so the next burst is compared
// with it, and the huge starting value lets the first particle count.
void ParticleLifetimeEvents::LateUpdate() {
  engine::ParticleSystem* ps = system_.get();
  if (!ps || ps->particleCount() == 0) return;
  float youngest = 3.4e38f;
  for (const auto& p : ps->particles()) youngest = std::min(youngest, p.age());
  if (youngest < shortestAge_) object().SendMessage("OnParticleWasBorn");
  shortestAge_ = youngest;
}

void ConfettiExplosionsEventHandler::OnParticleWasBorn() { SoundEvents::FireEvent(SoundEvent::Bang, &object(), false); }

// ---- the level won, the sound ----

void SetLevelWonGlobal::OnAllAnimalsStacked() { engine::KeyValueStore::Instance().SetString(SetLevelWonGlobalKey, value); }

void SoundFinalAnimation::OnAllAnimalsStacked() { SoundEvents::FireEvent(SoundEvent::Celebration, &object(), false); }

// ---- the sky ----

void SkyFinalAnimation::Start() {
  // Both colours are parsed at the start of the level, so a bad text shows up in the log then and
  // not first at the finale.
  ParseColor(initialColorInHex, initialColor);
  ParseColor(finalColorInHex, finalColor);
  // The fade begins from this same colour, so the sky does not jump when it starts.
  if (engine::Camera* cam = mainCamera.get()) cam->backgroundColor = initialColor;
}

void SkyFinalAnimation::OnAllAnimalsStacked() {
  StartRoutine(LerpColor());
  if (engine::Object* c = clouds.get())
    for (auto* sprite : c->GetComponentsInChildren<engine::SpriteRenderer>(false)) {
      // The tween runs on long after this loop, so both lambdas hold their own copy of the handle.
      // If the sprite is destroyed meanwhile, the getter gives a default colour and the setter
      // does nothing.
      engine::Handle<engine::SpriteRenderer> h(sprite);
      engine::Tween::Fade(
          &sprite->object(), [h] { return h ? h->color : engine::Color{}; },
          [h](engine::Color col) {
            if (h) h->color = col;
          },
          0, cloudsDuration);
    }
}

// Advances by a fixed share per wait, not by measured time: duration 5 gives 0.02 / 5 = 0.004 per
// step, about 250 steps. The real length therefore depends on how promptly the waits end. The
// camera is fetched anew in each step because it may disappear between two of them.
engine::Routine SkyFinalAnimation::LerpColor() {
  float progress = 0;
  const float increment = duration > 0 ? smoothness / duration : 1;
  while (true) {
    if (engine::Camera* cam = mainCamera.get())
      cam->backgroundColor = engine::Color::Lerp(initialColor, finalColor, std::clamp(progress, 0.0f, 1.0f));
    progress += increment;
    co_await engine::WaitSeconds{smoothness};
    if (progress >= 1) break;
  }
  co_await engine::NextFrame{};
}

// ---- the sun and the weather ----

void SunFinalAnimation::Start() {
  sun = engine::World::Get().FindIncludingInactive("SunElement");
  // Parks the sun far below until SunRise gives it a new starting point.
  if (engine::Object* s = sun.get()) s->transform().SetPosition({0, -30, 0});
  else engine::Log::Warn("the finale needs an object named \"SunElement\"");
  // Plays the sun's part 5 seconds after the start, without a finished pile.
  if (InDebug) Invoke("OnAllAnimalsStacked", 5);
}

void SunFinalAnimation::OnAllAnimalsStacked() {
  engine::WeatherEffects::SetLightning(false);
  engine::WeatherEffects::SetDayNightSpeed(0);
  engine::WeatherEffects::SetPrecipitation(engine::PrecipitationType::None);
  Invoke("SunRise", 2);
}

// Moves the sun from the lower left of the camera to the upper right. With the camera at x = 10
// and the default values it goes from (6, -10) to (14, 3) in 5 seconds. The camera's x is read
// only now, 2 seconds after the message, which is also how long TakeScreenshotForFinale's glide
// lasts; an earlier call would centre the path on a place the camera is still leaving.
void SunFinalAnimation::SunRise() {
  engine::Object* s = sun.get();
  engine::Camera* cam = mainCamera.get();
  if (!s || !cam) return;
  const float x = cam->transform().position().x;
  s->transform().SetPosition({x - static_cast<float>(sunXDifferenceWithCenter), -10, 0});
  engine::Tween::Move(s, {x + static_cast<float>(sunXDifferenceWithCenter), static_cast<float>(sunY), 0},
                      animationDuration)
      .SetEase(ease);
}

// ---- the picture ----

void TakeScreenshotForFinale::Start() {
  if (engine::Object* main = engine::World::Get().FindIncludingInactive("Game Main Canvas"))
    ui = main->GetComponent<engine::Canvas>();
  else
    engine::Log::Warn("the finale needs an object named \"Game Main Canvas\"");
}

void TakeScreenshotForFinale::OnAllAnimalsStacked() {
  if (engine::Object* o = Named("PictureMakerManager"))
    if (auto* maker = o->GetComponent<PictureMakerManager>()) maker->Hide();
  if (engine::Canvas* c = ui.get())
    if (auto* group = c->object().GetComponent<engine::CanvasGroup>()) group->alpha = 0;
  if (engine::Camera* cam = mainCamera.get(); cam && boat)
    engine::Tween::MoveX(&cam->object(), boat->transform().position().x, 2);
  // The glide above takes 2 seconds, so a delay below that would take the picture with the camera
  // still moving. The sun rises from 2 s to 7 s by default, so this delay also decides how far it
  // has come in the picture.
  Invoke("TakeScreenshot", delay);
}

void TakeScreenshotForFinale::TakeScreenshot() {
  engine::Object* o = Named("PictureMakerManager");
  auto* maker = o ? o->GetComponent<PictureMakerManager>() : nullptr;
  if (!maker) return;
  // Set before Shoot, so that the shot is already marked as the finale's when it begins.
  maker->isFinale = true;
  maker->Shoot();
}

void MoveToAnotherScene::LoadAnotherScene() { SceneLoader::LoadScene(SceneList::mainMenu); }

}  // namespace zoravel
