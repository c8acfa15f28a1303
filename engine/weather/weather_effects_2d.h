// The scene's weather object: shows the weather service's settings over the main camera's view.
// Rain falls as slanted streaks, snow as drifting, turning flakes, hail as pellets that bounce;
// each lands on the colliders of the surface layers (the sea's layer by default), where rain and
// hail splash. Lightning flashes the whole view (intense strikes flash twice and show a bolt) and
// rolls thunder through the sound bank a moment later. The sky darkens with the weather and with
// the night of the day-night cycle. Everything is simulated in world space in Update and drawn
// as one drawable (put it in front of the scenery, behind the interface).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/physics/physics_types.h"
#include "engine/render/drawable.h"
#include "engine/weather/weather_effects.h"

namespace engine {

class ParticleSystem;
class Texture;

class WeatherEffects2D : public Drawable {
 public:
  std::string rainSprite = "art/savana/rain_drop.svg";
  std::string snowSprite = "art/savana/snow_flake.svg";
  std::string hailSprite = "art/savana/hail_stone.svg";
  std::string splashSprite = "art/savana/splash.svg";
  std::string boltSprite = "art/savana/lightning.svg";

  // What falls per second at intensity 1.
  float rainRate = 900;
  float snowRate = 260;
  float hailRate = 320;
  // Rain's velocity (units/s); the slant comes from x.
  Vec2 rainVelocity{-3.8f, -15};
  float rainLength = 0.55f, rainWidth = 0.09f;
  float snowFallSpeed = 1.2f;
  float snowDrift = 0.7f;  // units/s of side-to-side sway
  float snowSizeMin = 0.16f, snowSizeMax = 0.34f;
  float hailFallSpeed = 8;
  float hailSizeMin = 0.17f, hailSizeMax = 0.27f;
  float hailBounce = 0.3f;  // share of the speed kept by a bounce
  int hailBounces = 2;
  Vec2 wind{-0.25f, 0};
  int maxDrops = 2000;

  // Where drops land: colliders on these layers, seen from above.
  std::vector<std::string> surfaceLayers{"SeaForPrecipitation"};
  // How far below the top of those colliders the drawn surface is (the sea's triggers stand a
  // little above its water).
  float surfaceDepth = 0.25f;

  // The sky's darkening: colour and strongest share.
  Color shadeColor{0.11f, 0.13f, 0.22f, 1};
  float maxShade = 0.62f;
  Color nightColor{0.03f, 0.05f, 0.16f, 1};
  float maxNight = 0.6f;
  float dayLengthSeconds = 120;
  Color flashColor{0.96f, 0.97f, 1, 1};
  std::string thunderEvent = "SfxCustom_Thunder";

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  Bounds bounds() const override;
  void Draw(const View& view) override;

  // One step of dt seconds (Update does it with the frame time).
  void Simulate(float dt);

  // What the object shows now, for tests and tools.
  struct Drop {
    PrecipitationType kind = PrecipitationType::Rain;
    Vec2 position;
    Vec2 velocity;
    float size = 0.1f;
    float rotation = 0;  // degrees
    float spin = 0;
    float phase = 0;
    float age = 0;
    float settled = -1;  // seconds since it came to rest on a surface; -1 while falling
    float fading = -1;   // seconds since its kind stopped falling; -1 while it still falls
    int bounces = 0;
  };
  struct Crown {
    Vec2 position;
    float age = 0;
    float size = 0.5f;
  };
  const std::vector<Drop>& drops() const {
    CloseGaps();
    return drops_;
  }
  const std::vector<Crown>& crowns() const { return crowns_; }
  int splashCount() const { return splashes_; }
  int bounceCount() const { return bouncesSeen_; }
  int strikeCount() const { return strikes_; }
  int intenseStrikeCount() const { return intenseStrikes_; }
  // 0 .. 1: how bright the lightning's flash is now.
  float flash() const;
  // 0 .. 1: how dark the sky is now (weather and night together).
  float shade() const { return shade_; }
  float night() const;
  float timeOfDay() const { return timeOfDay_; }
  // The top of the landing surface at x (from this frame's look-up), or false where none.
  bool SurfaceAt(float x, float& top) const;
  ParticleSystem* splashParticles() const;

 private:
  struct ViewBox {
    float left = -9, right = 9, bottom = -5, top = 5;
  };
  ViewBox CurrentView() const;
  void Spawn(const WeatherSettings& s, const ViewBox& v, float dt);
  void SampleSurface(const ViewBox& v);
  // SurfaceAt without the check that there is a surface (the caller knows).
  bool ColumnTop(float x, float& top) const;
  void Splash(Vec2 at, int droplets, bool crown);
  void Lightning(const WeatherSettings& s, const ViewBox& v, float dt);
  void Strike(const WeatherSettings& s, const ViewBox& v);

  // Drops the places of the drops that went, keeping the order of the rest.
  void CloseGaps() const;
  size_t liveDrops() const { return drops_.size() - gone_; }
  // The drops in the order they were born, and the places of those that went since the gaps were
  // last closed (closed when they are a quarter of the list, or when the list is asked for):
  // closing them every frame would move nearly all the rest, as the oldest land first.
  mutable std::vector<Drop> drops_;
  mutable size_t gone_ = 0;
  std::vector<Crown> crowns_;
  float spawnDebt_ = 0;
  int surfaceMask_ = 0;
  std::vector<std::string> resolvedLayers_;
  int resolvedMask_ = 0;
  float sampleLeft_ = 0, sampleStep_ = 0.4f;
  std::vector<float> surface_;  // NaN: nothing below that column
  std::vector<bool> known_;
  long firstColumn_ = 0, refreshCursor_ = 0;
  int refreshClock_ = 0;     // frames since the last batch of looks again
  float highestTop_ = -1e30f;  // the highest of surface_ (below every drop when there is none)
  // The batch of columns looked at in a frame and its rays (kept to spare their allocations).
  std::vector<size_t> lookColumns_;
  std::vector<Vec2> lookFrom_;
  std::vector<RaycastHit2D> lookHits_;
  Handle<ParticleSystem> splashes_ps_;
  int splashes_ = 0, bouncesSeen_ = 0, strikes_ = 0, intenseStrikes_ = 0;

  float nextStrike_ = -1;
  float flashAge_ = 99;
  bool flashIntense_ = false;
  float thunderIn_ = -1;
  std::string thunderLoaded_;  // the thunder event whose sounds are decoded
  Vec2 boltAt_;
  float boltScale_ = 1;
  float shade_ = 0;
  float timeOfDay_ = 0;  // 0 noon, 0.5 midnight
};

}  // namespace engine
