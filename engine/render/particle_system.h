// Particles: born at a rate and in timed bursts, they fly out at a start speed within a cone,
// fall with gravity, and fade out over their lifetime. Simulated in Update, in world space.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/drawable.h"
#include "engine/render/texture.h"

namespace engine {

struct Particle {
  Vec3 position;
  Vec3 velocity;
  Color color;
  float size = 1;
  float rotation = 0;  // degrees
  float angularVelocity = 0;
  float startLifetime = 1;
  float remainingLifetime = 1;
  float age() const { return startLifetime - remainingLifetime; }
};

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 10;
};

class ParticleSystem : public Drawable {
 public:
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;
  float startDelay = 0;
  // Each start value is picked between the value and its Max (when Max is larger).
  float startLifetime = 5, startLifetimeMax = 0;
  float startSpeed = 5, startSpeedMax = 0;
  float startSize = 1, startSizeMax = 0;
  float startRotationMax = 0;  // degrees, picked in [-max, max]
  float angularVelocityMax = 0;
  Color startColor = Color::white();
  Color startColor2 = Color::clear();  // when set (alpha > 0), colours are picked between the two
  float gravityModifier = 0;           // times 9.81 units/s² downwards
  float rateOverTime = 10;             // particles per second
  std::vector<ParticleBurst> bursts;
  int maxParticles = 1000;
  float shapeRadius = 0;    // particles are born within this circle
  float shapeAngle = 25;    // degrees of spread about the object's up axis
  bool fadeOut = true;      // alpha falls to 0 over the lifetime
  std::string sprite;       // a picture per particle; a soft dot without one

  // Called for every particle as it is born (after its start values are set).
  std::function<void(Particle&)> onParticleBorn;

  void Play();
  void Stop(bool clear = false);
  void Clear() {
    particles_.clear();
    gone_ = 0;
  }
  void Emit(int count);
  // The same, each particle born at the point `place` gives instead of within the shape: called
  // once for each after its start values are drawn (the shape's own draws are made all the same),
  // before the born handler. It says where and nothing more: the object's place and turn are read
  // once for the burst.
  void Emit(int count, const std::function<Vec3()>& place);
  bool isPlaying() const { return playing_; }
  bool isAlive() const { return playing_ || particles_.size() > gone_; }
  int particleCount() const { return static_cast<int>(particles_.size() - gone_); }
  const std::vector<Particle>& particles() const {
    CloseGaps();
    return particles_;
  }
  std::vector<Particle>& mutableParticles() {
    CloseGaps();
    return particles_;
  }
  float time() const { return time_; }

  void Awake() override;
  void Update() override;
  Bounds bounds() const override;
  void Draw(const View& view) override;

  // Advances the simulation by dt seconds (Update does it with the frame time).
  void Simulate(float dt);

 private:
  // What a burst reads of the object once: its point and its turn in the world.
  struct Placement {
    Vec3 origin;
    Quat rotation;
    bool haveOrigin = false, haveRotation = false;
  };
  void EmitFrom(int count, const std::function<Vec3()>* place);
  void Spawn(Placement& at, const std::function<Vec3()>* place);
  // Drops the places of the particles that died, keeping the order of the rest.
  void CloseGaps() const;
  static bool Gone(const Particle& p);
  float time_ = 0;
  float emitDebt_ = 0;
  bool playing_ = false;
  // The living in the order they were born, and the places of those that died since the gaps
  // were last closed (closed when they are a quarter of the list, or when the list is asked for):
  // closing them every frame would move nearly all the living, as the oldest die first.
  mutable std::vector<Particle> particles_;
  mutable size_t gone_ = 0;
};

}  // namespace engine
