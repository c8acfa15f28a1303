// An animal's own voice: its clips, played through the sound emitter of its object when it is
// picked up, thrown, bumps into the boat or another animal, goes under water, plays an idle
// variation, or celebrates at the finale. The loudness falls off with the animal's horizontal
// distance from the camera, in steps of the view's half width.
//
// Clips are names below assets/sounds/ ("animals/Lion/touch.wav"); an empty or missing clip plays
// nothing. Without an emitter the animal is silent; without a camera it plays at full loudness.
// Whether the animal stands stacked is followed from the stack tracker's "OnStartStackable" /
// "OnStopStackable" messages to the object.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/physics/physics_types.h"

namespace engine {
class AudioSource;
class Camera;
class Rigidbody2D;
class Text;
}  // namespace engine

namespace zoravel {

class AnimalSoundManager : public engine::Component {
 public:
  // Loudness ceilings by distance from the camera, in the view's half widths.
  static constexpr float kNearWidths = 1.2f, kMidWidths = 2.2f, kFarWidths = 3.2f;
  static constexpr float kMidVolume = 0.5f, kFarVolume = 0.3f;
  static constexpr float kMinFinalWait = 2, kMaxFinalWait = 4;

  bool isUnderwater = false;
  bool isDragged = false;
  bool isThrown = false;
  engine::Handle<engine::AudioSource> audioSource;
  // The stack tracker's ImStacked, as its messages tell it.
  bool isStacked = false;
  bool InFinalModeState = false;
  float maxVolume = 1;

  // ---- scene fields ----
  engine::Handle<engine::Text> velocity;  // optional speed display
  engine::Handle<engine::Camera> mainCamera;
  float triggerThrownVelocity = 20;
  float triggerAnimal1Velocity = 8;
  float triggerAnimal2Velocity = 16;
  float triggerBoat1Velocity = 8;
  float triggerBoat2Velocity = 12;
  std::string touchSound, goingUnderWaterSound, timedEventUnderWaterSound, timedEventAboveWaterSound, thrownSound,
      animalVSAnimal1Sound, animalVSAnimal2Sound, animalVSBoat1Sound, animalVSBoat2Sound, animalFinalSound;
  // At start, every clip left empty takes the shipped sound of the animal's kind (its
  // AnimalIdentifier's type, else its object name): see ApplyShippedClips.
  bool useShippedClips = false;

  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;

  // ---- messages ----
  void OnStartDrag();
  void OnStopDrag() { isDragged = false; }
  void OnGoingUnderWater();
  void OnLeavingUnderWater() { isUnderwater = false; }
  void OnTimedAnimation();
  void OnStartStackable() { isStacked = true; }
  void OnStopStackable() { isStacked = false; }

  // ---- the finale ----
  // Final mode: only the celebration voice, every 2 to 4 s, at the loudness of this moment.
  void GoInFinalMode();
  // Starts the celebration loop; it runs while InFinalModeState is set.
  void PlayFinalSound();

  // Fills the empty clips with the shipped sounds of a kind ("Lion"): animals/<Kind>/touch.wav,
  // idle.wav and final.wav; the shared animals/whee.wav, bump_soft/bump_hard.wav (animals),
  // wood_soft/wood_hard.wav (the boat); water/gulp.wav going under and water/blub.wav idling under.
  void ApplyShippedClips(const std::string& kind);

  // ---- rules, for the level and its tests ----
  // The loudness ceiling at horizontal distance d from a camera whose half view width is e.
  static float VolumeAt(float d, float e);
  // The impact clip for a speed between two thresholds: soft strictly between them, hard strictly
  // above the second, "" otherwise.
  static const std::string& ImpactClip(float speed, float soft, float hard, const std::string& softClip,
                                       const std::string& hardClip);
  // The speed two bodies met at in the step that made their contact: the difference of the
  // velocities they had going into it (a body without a voice counts with its velocity now).
  float ImpactSpeed(const engine::Collision2D& collision) const;
  // "12.3": the speed display's text.
  static std::string SpeedText(float speed);
  // Volume × ceiling for a play: random in [maxVolume / 2, maxVolume], or maxVolume; within 0..1.
  float PlayVolume(bool randomVolume) const;
  void PlayOneShot(const std::string& clip, bool randomVolume);

 private:
  engine::Routine FinalVoice();
  engine::Rigidbody2D* body() const;
  float Speed() const;
  void UpdateLoudness();

  engine::Vec2 velocityBeforeStep_;
  bool stepped_ = false;
};

}  // namespace zoravel
