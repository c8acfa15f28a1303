/*
 * Gives an animal its voice: one-shot clips for touches, throws, water, timed events and impacts,
 * played through the object's audio source. Start settles the clips, source and camera that the
 * rest relies on. Each fixed step stores the velocity that collisions are later judged by, and
 * each frame detects throws and sets the loudness from the distance to the camera. Drag, water and
 * stack flags decide whether fast motion counts as a throw. Final mode silences all of these and
 * leaves a repeating final voice.
 */
#include "game/sound/animal_sound_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/math/rounding.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "game/animals/animal_identifier.h"
#include "game/animals/animal_state.h"

namespace zoravel {

ZV_COMPONENT(AnimalSoundManager) {
  t.field("velocity", &AnimalSoundManager::velocity);
  t.field("mainCamera", &AnimalSoundManager::mainCamera);
  t.field("triggerThrownVelocity", &AnimalSoundManager::triggerThrownVelocity);
  t.field("triggerAnimal1Velocity", &AnimalSoundManager::triggerAnimal1Velocity);
  t.field("triggerAnimal2Velocity", &AnimalSoundManager::triggerAnimal2Velocity);
  t.field("triggerBoat1Velocity", &AnimalSoundManager::triggerBoat1Velocity);
  t.field("triggerBoat2Velocity", &AnimalSoundManager::triggerBoat2Velocity);
  t.field("touchSound", &AnimalSoundManager::touchSound);
  t.field("goingUnderWaterSound", &AnimalSoundManager::goingUnderWaterSound);
  t.field("timedEventUnderWaterSound", &AnimalSoundManager::timedEventUnderWaterSound);
  t.field("timedEventAboveWaterSound", &AnimalSoundManager::timedEventAboveWaterSound);
  t.field("thrownSound", &AnimalSoundManager::thrownSound);
  t.field("animalVSAnimal1Sound", &AnimalSoundManager::animalVSAnimal1Sound);
  t.field("animalVSAnimal2Sound", &AnimalSoundManager::animalVSAnimal2Sound);
  t.field("animalVSBoat1Sound", &AnimalSoundManager::animalVSBoat1Sound);
  t.field("animalVSBoat2Sound", &AnimalSoundManager::animalVSBoat2Sound);
  t.field("animalFinalSound", &AnimalSoundManager::animalFinalSound);
  t.field("useShippedClips", &AnimalSoundManager::useShippedClips);
  t.method("OnStartDrag", &AnimalSoundManager::OnStartDrag);
  t.method("OnStopDrag", &AnimalSoundManager::OnStopDrag);
  t.method("OnGoingUnderWater", &AnimalSoundManager::OnGoingUnderWater);
  t.method("OnLeavingUnderWater", &AnimalSoundManager::OnLeavingUnderWater);
  t.method("OnTimedAnimation", &AnimalSoundManager::OnTimedAnimation);
  t.method("OnStartStackable", &AnimalSoundManager::OnStartStackable);
  t.method("OnStopStackable", &AnimalSoundManager::OnStopStackable);
  t.method("GoInFinalMode", &AnimalSoundManager::GoInFinalMode);
  t.method("PlayFinalSound", &AnimalSoundManager::PlayFinalSound);
}

void AnimalSoundManager::Start() {
  if (useShippedClips) {
    // The clip folder is named after the identified type, or after the object when there is no
    // identifier or its type is Unnamed.
    const AnimalIdentifier* id = GetComponent<AnimalIdentifier>();
    ApplyShippedClips(id && id->type != AnimalIdentifier::Type::Unnamed ? AnimalIdentifier::TypeName(id->type)
                                                                          : object().name);
  }
  audioSource = GetComponent<engine::AudioSource>();
  if (!audioSource.get()) engine::Log::Warn("AnimalSoundManager on ", object().name, ": no sound emitter; silent");
  if (!mainCamera.get()) mainCamera = engine::Camera::main();  // the level's camera unless the scene names one
  if (!mainCamera.get()) engine::Log::Warn("AnimalSoundManager on ", object().name, ": no camera; full loudness");
}

// Fills only the clips left empty, so one set in the scene wins. A kind of "cat" would get
// "animals/cat/touch.wav", while the water and bump clips are shared by every kind.
void AnimalSoundManager::ApplyShippedClips(const std::string& kind) {
  auto fill = [](std::string& clip, const std::string& shipped) {
    if (clip.empty()) clip = shipped;
  };
  fill(touchSound, "animals/" + kind + "/touch.wav");
  fill(goingUnderWaterSound, "water/gulp.wav");
  fill(timedEventUnderWaterSound, "water/blub.wav");
  fill(timedEventAboveWaterSound, "animals/" + kind + "/idle.wav");
  fill(thrownSound, "animals/whee.wav");
  fill(animalVSAnimal1Sound, "animals/bump_soft.wav");
  fill(animalVSAnimal2Sound, "animals/bump_hard.wav");
  fill(animalVSBoat1Sound, "animals/wood_soft.wav");
  fill(animalVSBoat2Sound, "animals/wood_hard.wav");
  fill(animalFinalSound, "animals/" + kind + "/final.wav");
}

engine::Rigidbody2D* AnimalSoundManager::body() const { return GetComponent<engine::Rigidbody2D>(); }

float AnimalSoundManager::Speed() const {
  const engine::Rigidbody2D* b = body();
  return b ? b->velocity().Length() : 0.0f;
}

void AnimalSoundManager::FixedUpdate() {
  // Read before the physics step: a contact that begins in the step is answered with it.
  const engine::Rigidbody2D* b = body();
  velocityBeforeStep_ = b ? b->velocity() : engine::Vec2{};
  // Until this is set there is no stored velocity, and ImpactSpeed uses the body's current one.
  stepped_ = true;
}

void AnimalSoundManager::Update() {
  // This skips the loudness update too, so the final voice keeps the last maxVolume set before the
  // mode began.
  if (InFinalModeState) return;
  const float speed = Speed();
  if (engine::Text* text = velocity.get()) text->text = SpeedText(speed);
  // An animal that is held, under water or stacked may move fast without having been thrown.
  if (!isDragged && !isUnderwater && !isStacked) {
    if (!isThrown && speed > triggerThrownVelocity) {
      PlayOneShot(thrownSound, true);
      isThrown = true;
    }
    // isThrown lets one throw sound once and is released when the speed drops below the trigger.
    // With a trigger of 5, speeds of 6, 7, 4 and 6 play the clip twice, at the first and the last.
    if (isThrown && speed < triggerThrownVelocity) isThrown = false;
  }
  UpdateLoudness();
}

void AnimalSoundManager::UpdateLoudness() {
  engine::Camera* cam = mainCamera.get();
  if (!cam) {
    maxVolume = 1;
    return;
  }
  const float d = std::fabs(transform().position().x - cam->transform().position().x);
  // An orthographicSize of 5 and an aspect of 1.6 give 8. The distance bands are multiples of
  // this, so they widen with the view.
  const float e = cam->orthographicSize * cam->aspect();
  maxVolume = VolumeAt(d, e);
}

// Loudness falls in steps, not smoothly. The tests run from the nearest band outwards and the
// first match wins, so the three width constants must stay in rising order. A distance exactly on
// a limit belongs to the band beyond it.
float AnimalSoundManager::VolumeAt(float d, float e) {
  if (d < kNearWidths * e) return 1;
  if (d < kMidWidths * e) return kMidVolume;
  if (d < kFarWidths * e) return kFarVolume;
  return 0;
}

// With soft at 2 and hard at 6, a speed of 1 gives no clip, 4 the soft one and 7 the hard one.
const std::string& AnimalSoundManager::ImpactClip(float speed, float soft, float hard, const std::string& softClip,
                                                  const std::string& hardClip) {
  // Static because the result is returned by reference; a local string would be gone by then.
  // PlayOneShot ignores an empty clip.
  static const std::string none;
  if (soft < speed && speed < hard) return softClip;
  if (speed > hard) return hardClip;
  return none;
}

// The impact is the length of the velocity difference: 3 to the right against 1 to the left gives
// 4, while two animals moving together at the same velocity give 0. Something without a body
// counts as standing still.
float AnimalSoundManager::ImpactSpeed(const engine::Collision2D& collision) const {
  const engine::Rigidbody2D* own = body();
  const engine::Vec2 mine = stepped_ ? velocityBeforeStep_ : (own ? own->velocity() : engine::Vec2{});
  engine::Vec2 theirs;
  if (collision.rigidbody) {
    const AnimalSoundManager* other = collision.rigidbody->GetComponent<AnimalSoundManager>();
    // Another animal's stored velocity is preferred, so that both sides are measured before the
    // contact changed them.
    theirs = other && other->stepped_ ? other->velocityBeforeStep_ : collision.rigidbody->velocity();
  }
  return (mine - theirs).Length();
}

void AnimalSoundManager::OnCollisionEnter2D(const engine::Collision2D& collision) {
  if (InFinalModeState) return;
  engine::Object* other = collision.gameObject;
  if (!other) return;
  // The collider that was hit may sit on a child of the body's object, so name and AnimalState are
  // looked for on both.
  const engine::Object* otherBody = collision.rigidbody ? &collision.rigidbody->object() : other;
  const float s = ImpactSpeed(collision);
  // The boat is tested first: something that is both boat and animal sounds like wood.
  if (other->name == "Boat" || otherBody->name == "Boat") {
    PlayOneShot(ImpactClip(s, triggerBoat1Velocity, triggerBoat2Velocity, animalVSBoat1Sound, animalVSBoat2Sound), false);
  } else if (other->GetComponent<AnimalState>() || otherBody->GetComponent<AnimalState>()) {
    PlayOneShot(ImpactClip(s, triggerAnimal1Velocity, triggerAnimal2Velocity, animalVSAnimal1Sound, animalVSAnimal2Sound),
                false);
  }
}

void AnimalSoundManager::OnStartDrag() {
  isDragged = true;
  // The flag above is kept current in final mode too; only the sound is held back.
  if (!InFinalModeState) PlayOneShot(touchSound, true);
}

void AnimalSoundManager::OnGoingUnderWater() {
  isUnderwater = true;
  if (!InFinalModeState) PlayOneShot(goingUnderWaterSound, true);
}

void AnimalSoundManager::OnTimedAnimation() {
  if (InFinalModeState) return;
  PlayOneShot(isUnderwater ? timedEventUnderWaterSound : timedEventAboveWaterSound, true);
}

void AnimalSoundManager::GoInFinalMode() {
  // Has to be set before the routine starts, since its loop tests the flag first and would
  // otherwise end without a sound.
  InFinalModeState = true;
  PlayFinalSound();
}

void AnimalSoundManager::PlayFinalSound() { StartRoutine(FinalVoice()); }

engine::Routine AnimalSoundManager::FinalVoice() {
  while (InFinalModeState) {
    co_await engine::WaitSeconds{engine::Random::Range(kMinFinalWait, kMaxFinalWait)};
    // Final mode may have ended during the wait.
    if (!InFinalModeState) break;
    PlayOneShot(animalFinalSound, true);
  }
}

// The random variant keeps repeated sounds from being equally loud: a maxVolume of 0.8 gives
// something between 0.4 and 0.8. Out of range of the camera the ceiling is 0, and both variants
// are silent.
float AnimalSoundManager::PlayVolume(bool randomVolume) const {
  const float ceiling = std::clamp(maxVolume, 0.0f, 1.0f);
  const float v = randomVolume ? engine::Random::Range(ceiling / 2, ceiling) : ceiling;
  return std::clamp(v, 0.0f, 1.0f);
}

void AnimalSoundManager::PlayOneShot(const std::string& clip, bool randomVolume) {
  engine::AudioSource* source = audioSource.get();
  if (!source || clip.empty()) return;
  source->SetVolume(PlayVolume(randomVolume));
  source->PlayOneShot(clip);
}

std::string AnimalSoundManager::SpeedText(float speed) {
  // Converting a NaN or an infinity to an integer has no defined result.
  if (!std::isfinite(speed)) return "0.0";
  // Rounding to whole tenths before splitting carries correctly: 2.96 becomes 30 tenths and shows
  // as "3.0".
  const int tenths = engine::RoundToInt(std::fabs(speed) * 10);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace zoravel
