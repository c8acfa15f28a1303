// Mussels on the shore: they swing, close and open, and breathe out bubbles as they close.
// MusselState is tapped by the child (a touch landing on its collider on the layer "Mussel");
// MusselAnimated opens and closes by itself every few seconds, silently.
//
// Each makes a copy of the particle template "Bubbles" under itself at (2.4, 1.1, 0), and plays on
// its object's skeleton: "swing" (looping, at start), "close" then "rest" when closing, "open" then
// "swing" (once) when opening; closing and opening each take kMoveSeconds ("DoClose", "DoOpen").
#pragma once

#include <cstdint>
#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/render/particle_system.h"

namespace zoravel {

// What both kinds of mussel share.
class Mussel : public engine::Component {
 public:
  static constexpr int32_t kOpen = 0;
  static constexpr int32_t kClosed = 1;
  static constexpr int32_t kMoving = 2;  // opening or closing: taps and the timer wait
  static constexpr float kMoveSeconds = 0.8f;
  static constexpr float kBubbleDelay = 0.4f;
  static constexpr const char* kBubblesTemplate = "Bubbles";

  engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
  engine::Handle<engine::ParticleSystem> bubbles;
  int32_t status = kOpen;

  void AnimateClose();
  void AnimateOpen();
  void DoClose();
  void DoOpen();
  // Starts the bubbles.
  void Bubble();

 protected:
  // Bubbles, skeleton, "swing" looping; returns the drawn number n (0..100).
  int SetUp();
  void Play(const std::string& animation, bool loop);
};

class MusselState : public Mussel {
 public:
  static constexpr const char* kLayerName = "Mussel";

  // Clips below assets/sounds/ (scene-set).
  std::string OpenSound;
  std::string CloseSound;
  std::string BubbleSound;
  engine::Handle<engine::AudioSource> audioSource;

  void Start() override;
  void Update() override;
  // The bubbles and BubbleSound, kBubbleDelay after a tap closes the mussel.
  void AnimateBubble();

 private:
  void PlaySound(const std::string& clip);
  uint32_t layerMask_ = 0;
};

class MusselAnimated : public Mussel {
 public:
  static constexpr float kMinWait = 2;
  static constexpr float kMaxWait = 8;

  void Start() override;
  // Opens a closed mussel or closes an open one (with bubbles), and schedules the next time.
  void DoAnimation();
  void AnimateBubble() { Bubble(); }
};

}  // namespace zoravel
