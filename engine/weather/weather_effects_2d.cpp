/*
 * Simulates and draws the weather over the camera's view. Update hands the frame time to Simulate,
 * which reads the shared settings, moves the sky and the lightning timers, then spawns drops,
 * samples the landing surface and moves the drops. That order matters: new drops already count
 * when the surface is sampled and find its columns when they move. Drops that go are only marked
 * in drops_ and counted in gone_ until CloseGaps removes them, so a loop over drops_ has to skip
 * the marked ones. Draw paints from the resulting state without advancing it.
 */
#include "engine/weather/weather_effects_2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/audio_bank.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_types.h"
#include "engine/render/camera.h"
#include "engine/render/draw.h"
#include "engine/render/drawable_fields.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture.h"

namespace engine {

ZV_COMPONENT(WeatherEffects2D) {
  t.field("rainSprite", &WeatherEffects2D::rainSprite);
  t.field("snowSprite", &WeatherEffects2D::snowSprite);
  t.field("hailSprite", &WeatherEffects2D::hailSprite);
  t.field("splashSprite", &WeatherEffects2D::splashSprite);
  t.field("boltSprite", &WeatherEffects2D::boltSprite);
  t.field("rainRate", &WeatherEffects2D::rainRate);
  t.field("snowRate", &WeatherEffects2D::snowRate);
  t.field("hailRate", &WeatherEffects2D::hailRate);
  t.field("rainVelocity", &WeatherEffects2D::rainVelocity);
  t.field("rainLength", &WeatherEffects2D::rainLength);
  t.field("rainWidth", &WeatherEffects2D::rainWidth);
  t.field("snowFallSpeed", &WeatherEffects2D::snowFallSpeed);
  t.field("snowDrift", &WeatherEffects2D::snowDrift);
  t.field("snowSizeMin", &WeatherEffects2D::snowSizeMin);
  t.field("snowSizeMax", &WeatherEffects2D::snowSizeMax);
  t.field("hailFallSpeed", &WeatherEffects2D::hailFallSpeed);
  t.field("hailSizeMin", &WeatherEffects2D::hailSizeMin);
  t.field("hailSizeMax", &WeatherEffects2D::hailSizeMax);
  t.field("hailBounce", &WeatherEffects2D::hailBounce);
  t.field("hailBounces", &WeatherEffects2D::hailBounces);
  t.field("wind", &WeatherEffects2D::wind);
  t.field("maxDrops", &WeatherEffects2D::maxDrops);
  t.field("surfaceLayers", &WeatherEffects2D::surfaceLayers);
  t.field("surfaceDepth", &WeatherEffects2D::surfaceDepth);
  t.field("shadeColor", &WeatherEffects2D::shadeColor);
  t.field("maxShade", &WeatherEffects2D::maxShade);
  t.field("nightColor", &WeatherEffects2D::nightColor);
  t.field("maxNight", &WeatherEffects2D::maxNight);
  t.field("dayLengthSeconds", &WeatherEffects2D::dayLengthSeconds);
  t.field("flashColor", &WeatherEffects2D::flashColor);
  t.field("thunderEvent", &WeatherEffects2D::thunderEvent);
  AddDrawableFields(t);
}

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kCrownLife = 0.28f;
constexpr float kSnowMelt = 0.8f;
constexpr float kIntenseFlash = 0.45f;
constexpr float kPlainFlash = 0.22f;
// Drops of a weather that has just ended melt away in this time instead of falling on.
constexpr float kRetire = 1.2f;
// The columns of the landing surface are looked at again kRefreshBatch at a time every
// kRefreshFrames frames (two a frame on average).
constexpr int kRefreshFrames = 8;
constexpr int kRefreshBatch = 16;

float Nan() { return std::numeric_limits<float>::quiet_NaN(); }

// What the place of a drop that went holds until the gaps are closed (a drop that fades out is
// gone long before its fading time is endless).
constexpr float kGone = std::numeric_limits<float>::infinity();
bool Gone(const WeatherEffects2D::Drop& d) { return d.fading == kGone; }

// A picture centred at c (pixels), its up along `up` (a unit vector in pixels, y down).
void DrawOriented(Texture* tex, Vec2 c, Vec2 up, float halfWidth, float halfHeight, Color color) {
  if (!tex) return;
  // With y down, up (0, -1) gives right (1, 0); the corners then run bottom left, bottom right,
  // top right, top left.
  Vec2 right{-up.y, up.x};
  Vec2 u = up * halfHeight, r = right * halfWidth;
  Vec2 corners[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
  Draw::Quad(tex, corners, color);
}

Vec2 UpFromDegrees(float degrees) {
  float a = degrees * kPi / 180;
  return {-std::sin(a), -std::cos(a)};
}

}  // namespace

void WeatherEffects2D::OnEnable() { WeatherEffects::Register(this); }
void WeatherEffects2D::OnDisable() { WeatherEffects::Unregister(this); }

void WeatherEffects2D::Update() { Simulate(Time::deltaTime); }

// Without a main camera the ViewBox's own defaults stand. An orthographicSize of 5 at 16:9 gives a
// half width of about 8.9, so a width of 17.8, the standard by which Spawn scales its rate. The
// floor on the half height keeps a zero or negative size from collapsing the box or turning it
// over.
WeatherEffects2D::ViewBox WeatherEffects2D::CurrentView() const {
  ViewBox v;
  const Camera* cam = Camera::main();
  if (!cam) return v;
  const Vec3 p = cam->transform().position();
  const float halfH = std::max(0.01f, cam->orthographicSize);
  const float aspect = cam->aspect() > 0 ? cam->aspect() : 16.0f / 9.0f;
  const float halfW = halfH * aspect;
  v.left = p.x - halfW;
  v.right = p.x + halfW;
  v.bottom = p.y - halfH;
  v.top = p.y + halfH;
  return v;
}

ParticleSystem* WeatherEffects2D::splashParticles() const { return splashes_ps_.get(); }

// Removing drops moves the ones behind them, so no pointer or index into drops_ may be held across
// this call.
void WeatherEffects2D::CloseGaps() const {
  if (gone_ == 0) return;
  drops_.erase(std::remove_if(drops_.begin(), drops_.end(), Gone), drops_.end());
  gone_ = 0;
}

// One cosine turn per day: 0 at time 0, 1 at 0.5 and 0 again at 1, so wrapping the time causes no
// jump.
float WeatherEffects2D::night() const { return 0.5f * (1 - std::cos(2 * kPi * timeOfDay_)); }

// Brightness follows from the flash's age alone. An intense one holds 0.9, dips to 0.15 at 0.09 s,
// jumps to 0.75 at 0.17 s and fades: at 0.31 s it is 0.75 * (1 - 0.14 / 0.28) = 0.375. A plain one
// fades once, from 0.5.
float WeatherEffects2D::flash() const {
  if (flashIntense_) {
    if (flashAge_ < 0.09f) return 0.9f;
    if (flashAge_ < 0.17f) return 0.15f;
    if (flashAge_ < kIntenseFlash) return 0.75f * (1 - (flashAge_ - 0.17f) / (kIntenseFlash - 0.17f));
    return 0;
  }
  if (flashAge_ < kPlainFlash) return 0.5f * (1 - flashAge_ / kPlainFlash);
  return 0;
}

bool WeatherEffects2D::SurfaceAt(float x, float& top) const {
  if (surface_.empty() || !(sampleStep_ > 0)) return false;
  return ColumnTop(x, top);
}

// With columns from -12 at a step of 0.5, x = -10.7 gives f = 2.6 and so column 3. A column
// holding NaN has no surface, and the drop falls through.
bool WeatherEffects2D::ColumnTop(float x, float& top) const {
  // The nearest column, halves rounded away from zero (as std::lround does, without its call:
  // this runs for every drop that comes low enough).
  const float f = (x - sampleLeft_) / sampleStep_;
  if (!(f > -0.5f) || !(f < static_cast<float>(surface_.size()))) return false;
  size_t i = 0;
  if (f > 0) {
    i = static_cast<size_t>(f);
    if (f - static_cast<float>(i) >= 0.5f) ++i;
  }
  if (i >= surface_.size()) return false;
  const float t = surface_[i];
  if (std::isnan(t)) return false;
  top = t;
  return true;
}

// surface_ and known_ run in parallel, one entry for each column from firstColumn_ on. A changed
// mask discards the heights, a moved view shifts them, and rays are cast only for columns not yet
// known or due for another look.
void WeatherEffects2D::SampleSurface(const ViewBox& v) {
  // Names are looked up when they change (an unknown one is logged once, not every frame).
  if (surfaceLayers != resolvedLayers_) {
    resolvedLayers_ = surfaceLayers;
    resolvedMask_ = surfaceLayers.empty() ? 0 : static_cast<int>(LayerMask::GetMask(surfaceLayers));
  }
  const int mask = resolvedMask_;
  if (mask == 0 || liveDrops() == 0) {
    surface_.clear();
    known_.clear();
    surfaceMask_ = mask;
    highestTop_ = -std::numeric_limits<float>::infinity();
    return;
  }
  // Columns sit on a fixed world grid, so a moving camera keeps what it has looked up. New
  // columns are looked up at once; the others again in small batches every few frames (the sea's
  // waves move slowly), so that placing the world for the looks is not paid in every frame.
  const float margin = 4;
  // floor, not a plain cast, so columns left of the origin round the same way: -12.9 / 0.5 = -25.8
  // goes to -26, not -25. At that step a view 17.8 wide needs ceil(25.8 / 0.5) + 1 = 53 columns,
  // margins included.
  const long first = static_cast<long>(std::floor((v.left - margin) / sampleStep_));
  const long count = std::clamp(static_cast<long>(std::ceil((v.right - v.left + 2 * margin) / sampleStep_)) + 1, 0L, 4096L);
  bool unknown = false;
  if (mask != surfaceMask_ || first != firstColumn_ || count != static_cast<long>(surface_.size())) {
    std::vector<float> values(static_cast<size_t>(count), Nan());
    std::vector<bool> known(static_cast<size_t>(count), false);
    for (long i = 0; i < count; ++i) {
      const long old = first + i - firstColumn_;
      if (mask == surfaceMask_ && old >= 0 && old < static_cast<long>(surface_.size()) && known_[static_cast<size_t>(old)]) {
        values[static_cast<size_t>(i)] = surface_[static_cast<size_t>(old)];
        known[static_cast<size_t>(i)] = true;
      } else {
        unknown = true;
      }
    }
    surface_ = std::move(values);
    known_ = std::move(known);
    firstColumn_ = first;
    surfaceMask_ = mask;
  }
  sampleLeft_ = static_cast<float>(firstColumn_) * sampleStep_;
  if (surface_.empty()) {
    highestTop_ = -std::numeric_limits<float>::infinity();
    return;
  }
  const bool refresh = ++refreshClock_ >= kRefreshFrames;
  // highestTop_ may stay as it is here: the columns kept are among the old ones, so it can be too
  // high, which only costs some column lookups, but not too low.
  if (!unknown && !refresh) return;
  const float from = v.top + 1, reach = v.top - v.bottom + 3;
  // The columns to look at, all in one batch of rays: nothing moves between the looks, so they
  // share one placing of the world and one gathering of the surface's colliders.
  lookColumns_.clear();
  if (unknown)
    for (size_t i = 0; i < surface_.size(); ++i)
      if (!known_[i]) lookColumns_.push_back(i);
  if (refresh) {
    refreshClock_ = 0;
    for (int k = 0; k < kRefreshBatch; ++k)
      lookColumns_.push_back(static_cast<size_t>(refreshCursor_++ % static_cast<long>(surface_.size())));
  }
  lookFrom_.resize(lookColumns_.size());
  lookHits_.resize(lookColumns_.size());
  for (size_t k = 0; k < lookColumns_.size(); ++k)
    lookFrom_[k] = {static_cast<float>(firstColumn_ + static_cast<long>(lookColumns_[k])) * sampleStep_, from};
  {
    Physics2D::QueryRun run;
    Physics2D::RaycastMany(lookFrom_.data(), lookFrom_.size(), {0, -1}, reach, mask, lookHits_.data());
  }
  for (size_t k = 0; k < lookColumns_.size(); ++k) {
    const RaycastHit2D& hit = lookHits_[k];
    const size_t i = lookColumns_[k];
    // A miss is stored as NaN but still counts as known, or its ray would be cast again in every
    // frame. Only a hit at some distance is lowered by surfaceDepth.
    surface_[i] = hit ? (hit.distance > 0 ? hit.point.y - surfaceDepth : hit.point.y) : Nan();
    known_[i] = true;
  }
  // The highest top: a drop above it lands nowhere, without looking for its column.
  highestTop_ = -std::numeric_limits<float>::infinity();
  // NaN fails the comparison, so misses are passed over; with nothing but misses the value stays
  // at minus infinity and no drop lands.
  for (float t : surface_)
    if (t > highestTop_) highestTop_ = t;
}

// Turns a rate per second into whole drops and carries the fraction in spawnDebt_: 250 a second
// over 1/60 s makes 4.17, so 4 drops now and 0.17 for the next frame. Drops refused at the
// maxDrops limit are not made up later, as their share has already left the debt.
void WeatherEffects2D::Spawn(const WeatherSettings& s, const ViewBox& v, float dt) {
  float rate = 0;
  switch (s.precipitation) {
    case PrecipitationType::Rain: rate = rainRate; break;
    case PrecipitationType::Snow: rate = snowRate; break;
    case PrecipitationType::Hail: rate = hailRate; break;
    case PrecipitationType::None: break;
  }
  rate *= s.precipitationIntensity;
  // The view is the standard: a wider or narrower one gets as many drops per unit of width.
  rate *= std::max(0.1f, (v.right - v.left) / 17.8f);
  if (!(rate > 0)) {
    spawnDebt_ = 0;
    return;
  }
  spawnDebt_ += rate * dt;
  int n = static_cast<int>(spawnDebt_);
  spawnDebt_ -= static_cast<float>(n);
  const float height = v.top - v.bottom;
  for (int i = 0; i < n && static_cast<int>(liveDrops()) < std::max(0, maxDrops); ++i) {
    Drop d;
    d.kind = s.precipitation;
    Vec2 vel;
    switch (d.kind) {
      case PrecipitationType::Rain: {
        const float k = Random::Range(0.9f, 1.1f);
        // One factor for both parts varies the speed but not the slant, so the streaks start out
        // parallel.
        vel = {(rainVelocity.x + wind.x) * k, rainVelocity.y * k};
        d.size = Random::Range(0.85f, 1.15f);
        break;
      }
      case PrecipitationType::Snow:
        vel = {wind.x, -snowFallSpeed * Random::Range(0.75f, 1.25f)};
        d.size = Random::Range(snowSizeMin, snowSizeMax);
        d.rotation = Random::Range(0.0f, 360.0f);
        d.spin = Random::Range(-70.0f, 70.0f);
        d.phase = Random::Range(0.0f, 2 * kPi);
        break;
      case PrecipitationType::Hail:
        vel = {wind.x * 2 + Random::Range(-0.4f, 0.4f), -hailFallSpeed * Random::Range(0.9f, 1.1f)};
        d.size = Random::Range(hailSizeMin, hailSizeMax);
        d.spin = Random::Range(-240.0f, 240.0f);
        break;
      case PrecipitationType::None: break;
    }
    // Born above the view, upwind enough that the slant still covers all of it.
    const float drift = vel.y < 0 ? -vel.x / -vel.y * height : 0;
    const float lo = v.left - 0.5f + std::min(0.0f, drift), hi = v.right + 0.5f + std::max(0.0f, drift);
    // Birth heights are spread over the way fallen in one frame, so the drops of successive frames
    // do not come down in rows.
    const float ahead = std::max(0.2f, -vel.y * dt);
    d.position = {Random::Range(lo, hi), v.top + 0.3f + Random::Range(0.0f, ahead)};
    d.velocity = vel;
    drops_.push_back(d);
  }
}

// Counts the landing, throws up droplets and, with crown set, adds a crown that ages in Simulate.
// The particle system is made when first needed, as a child of this object, and takes the layer
// and sorting of that moment; later changes to them are not passed on here.
void WeatherEffects2D::Splash(Vec2 at, int droplets, bool crown) {
  ++splashes_;
  ParticleSystem* ps = splashes_ps_.get();
  if (!ps) {
    Object* o = World::Get().CreateObject("Splashes", &transform());
    o->layer = object().layer;
    ps = o->AddComponent<ParticleSystem>();
    // No steady stream: the particles come from the Emit call below.
    ps->rateOverTime = 0;
    ps->looping = true;
    ps->startLifetime = 0.3f;
    ps->startLifetimeMax = 0.45f;
    ps->startSpeed = 1.2f;
    ps->startSpeedMax = 2.6f;
    ps->startSize = 0.07f;
    ps->startSizeMax = 0.12f;
    ps->shapeAngle = 40;
    ps->gravityModifier = 0.5f;
    ps->startColor = Color{0.86f, 0.95f, 1, 0.95f};
    ps->maxParticles = 800;
    ps->sortingLayerName = sortingLayerName;
    ps->sortingOrder = sortingOrder + 1;
    ps->renderQueue = renderQueue;
    splashes_ps_ = ps;
  }
  const float z = transform().position().z;
  ps->Emit(droplets, [&] { return Vec3{at.x + Random::Range(-0.05f, 0.05f), at.y, z}; });
  if (crown && crowns_.size() < 600) crowns_.push_back({at, 0, Random::Range(0.34f, 0.5f)});
}

// Starts a flash and sets the wait for its thunder. With p = 5 the draw from 0 to 5 falls below 1
// one time in five; a p of 1 or less needs no draw. The bolt's place is set only for an intense
// strike, within the middle 60% of the view's width, in world units, so it stays put when the
// camera moves.
void WeatherEffects2D::Strike(const WeatherSettings& s, const ViewBox& v) {
  const float p = s.lightningIntenseProbability;
  flashIntense_ = p <= 1 || Random::Range(0.0f, p) < 1.0f;
  flashAge_ = 0;
  ++strikes_;
  if (flashIntense_) {
    ++intenseStrikes_;
    const float w = v.right - v.left;
    boltAt_ = {Random::Range(v.left + 0.2f * w, v.right - 0.2f * w), v.top};
    boltScale_ = Random::Range(0.85f, 1.1f);
  }
  thunderIn_ = flashIntense_ ? Random::Range(0.15f, 0.4f) : Random::Range(0.4f, 0.9f);
}

// flashAge_ counts up, while thunderIn_ and nextStrike_ count down and are negative when nothing
// is pending. The thunder is handled before the strike, so a new strike's thunder starts counting
// down in the next call.
void WeatherEffects2D::Lightning(const WeatherSettings& s, const ViewBox& v, float dt) {
  flashAge_ += dt;
  if (thunderIn_ >= 0) {
    thunderIn_ -= dt;
    if (thunderIn_ < 0 && !thunderEvent.empty()) AudioBank::FireCustomEvent(thunderEvent, &object());
  }
  // Switching lightning off cancels a thunder still to come, while a flash already begun fades
  // out, as its age was moved on above.
  if (!s.lightning) {
    nextStrike_ = -1;
    thunderIn_ = -1;
    return;
  }
  // The thunder's sounds are decoded when the storm begins, not in the frame of its first strike.
  if (thunderEvent != thunderLoaded_) {
    thunderLoaded_ = thunderEvent;
    if (const BankEvent* e = thunderEvent.empty() ? nullptr : AudioBank::Resolve(thunderEvent))
      for (const std::string& clip : e->group.clips) AudioClips::Load(clip);
  }
  // A shorter interval range takes effect at once; a longer one after the strike that is due.
  if (nextStrike_ < 0 || nextStrike_ > s.lightningMaxInterval)
    nextStrike_ = Random::Range(s.lightningMinInterval, s.lightningMaxInterval);
  nextStrike_ -= dt;
  if (nextStrike_ <= 0) {
    Strike(s, v);
    nextStrike_ = Random::Range(s.lightningMinInterval, s.lightningMaxInterval);
  }
}

void WeatherEffects2D::Simulate(float dt) {
  // A NaN or infinite time would spread into the ages and positions, and Spawn casts a count made
  // from dt to int. A time of 0 leaves the weather as it stands.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  const WeatherSettings& s = WeatherEffects::settings();
  const ViewBox v = CurrentView();

  // The sky.
  float target = 0;
  // Full rain with lightning asks for 0.2 + 0.35 + 0.22 = 0.77, cut to maxShade; the shade then
  // moves there by at most 0.6 a second.
  if (s.precipitation != PrecipitationType::None) target = 0.2f + 0.35f * s.precipitationIntensity;
  if (s.lightning) target += 0.22f;
  target = std::clamp(target, 0.0f, std::max(0.0f, maxShade));
  const float step = 0.6f * dt;
  shade_ = shade_ < target ? std::min(target, shade_ + step) : std::max(target, shade_ - step);
  if (dayLengthSeconds > 0 && s.dayNightSpeed != 0) {
    timeOfDay_ += s.dayNightSpeed * dt / dayLengthSeconds;
    // floor wraps backwards too, for a negative speed: -0.1 becomes 0.9.
    timeOfDay_ -= std::floor(timeOfDay_);
  }
  Lightning(s, v, dt);

  // Drops in flight.
  Spawn(s, v, dt);
  SampleSurface(v);
  const float g = -9.81f;
  // What every drop needs, read once (the splashes write to members, so the loop would read
  // them again for every drop).
  const PrecipitationType falling = s.precipitation;
  const float windX = wind.x, drift = snowDrift, highest = highestTop_;
  const float lowLimit = v.bottom - 1.5f, leftLimit = v.left - 12, rightLimit = v.right + 12;
  // The kind of drop that takes the short way: rain while it rains (no kind when it does not).
  const int straight = falling == PrecipitationType::Rain ? static_cast<int>(PrecipitationType::Rain) : -1;
  // The pointer holds for the whole loop because nothing in it adds or removes drops: Splash
  // touches particles and crowns, and CloseGaps waits until the loop is over.
  Drop* const all = drops_.data();
  const size_t n = drops_.size();
  for (size_t r = 0; r < n; ++r) {
    Drop& d = all[r];
    if (static_cast<int>(d.kind) == straight && d.fading < 0) {
      // Rain while it rains, the most of every storm: it falls straight on until it lands (it
      // never settles) or leaves the view, and it does not turn (its spin is 0).
      d.age += dt;
      d.position += d.velocity * dt;
      float top;
      // The cheap comparison with highest spares higher drops the column lookup. The test against
      // top has to come last, since ColumnTop sets top only when it succeeds.
      if (d.position.y <= highest && d.velocity.y < 0 && ColumnTop(d.position.x, top) && d.position.y <= top) {
        Splash({d.position.x, top}, 2, true);
      } else if (!(d.position.y < lowLimit || d.position.x < leftLimit || d.position.x > rightLimit || d.age > 20)) {
        continue;
      }
      d.fading = kGone;
      ++gone_;
      continue;
    }
    if (Gone(d)) continue;
    d.age += dt;
    bool keep = true;
    // Once begun, fading goes on even if this kind of weather returns; new drops are born beside
    // the old ones.
    if (d.kind != falling && d.fading < 0) d.fading = 0;
    if (d.fading >= 0) {
      d.fading += dt;
      if (d.fading >= kRetire) keep = false;
    }
    if (!keep) {
    } else if (d.settled >= 0) {
      d.settled += dt;
      keep = d.settled < kSnowMelt;
    } else {
      // A flake's sideways speed is worked out anew each frame, so a change of wind reaches flakes
      // in the air. Hail gains speed by gravity, and rain keeps the velocity it was born with.
      if (d.kind == PrecipitationType::Snow) d.velocity.x = windX + std::sin(d.phase + d.age * 1.7f) * drift;
      if (d.kind == PrecipitationType::Hail) d.velocity.y += g * dt;
      d.position += d.velocity * dt;
      d.rotation += d.spin * dt;
      float top;
      // Landing needs downward motion, so a stone rising from a bounce can drift over a higher
      // column without bouncing again.
      if (d.position.y <= highest && d.velocity.y < 0 && ColumnTop(d.position.x, top) && d.position.y <= top) {
        switch (d.kind) {
          case PrecipitationType::Rain:
            Splash({d.position.x, top}, 2, true);
            keep = false;
            break;
          case PrecipitationType::Snow:
            d.position.y = top;
            d.settled = 0;
            break;
          case PrecipitationType::Hail:
            if (d.bounces < hailBounces) {
              ++d.bounces;
              ++bouncesSeen_;
              d.position.y = top;
              // Landing at -12 with a hailBounce of 0.3 sends the stone up at 3.6. Gravity brings
              // it back until hailBounces is used up; the landing after that ends it.
              d.velocity.y = -d.velocity.y * hailBounce;
              d.velocity.x += Random::Range(-0.9f, 0.9f);
              Splash({d.position.x, top}, 1, false);
            } else {
              Splash({d.position.x, top}, 1, false);
              keep = false;
            }
            break;
          case PrecipitationType::None: keep = false; break;
        }
      }
      // The age limit removes drops that neither land nor leave, such as snow with a fall speed
      // near 0.
      if (d.position.y < lowLimit || d.position.x < leftLimit || d.position.x > rightLimit || d.age > 20) keep = false;
    }
    if (!keep) {
      d.fading = kGone;
      ++gone_;
    }
  }
  // Closing gaps costs a pass over the list, so it waits until a quarter of it is gone, such as
  // 100 of 400. An empty list passes the test too, and CloseGaps then returns at once.
  if (gone_ * 4 >= drops_.size()) CloseGaps();

  size_t c = 0;
  for (size_t r = 0; r < crowns_.size(); ++r) {
    crowns_[r].age += dt;
    // Crowns still young enough move forward over the expired ones, and c ends as the number kept.
    if (crowns_[r].age < kCrownLife) crowns_[c++] = crowns_[r];
  }
  crowns_.resize(c);
}

Bounds WeatherEffects2D::bounds() const {
  const ViewBox v = CurrentView();
  return {{(v.left + v.right) / 2, (v.bottom + v.top) / 2, transform().position().z},
          {(v.right - v.left) / 2, (v.top - v.bottom) / 2, 0}};
}

// Paints in the order shade, night, crowns, drops, flash, bolt. Sizes are kept in world units and
// become pixels through ppu.
void WeatherEffects2D::Draw(const View& view) {
  const float ppu = view.pixelsPerUnit();
  if (shade_ > 0.002f) Draw::FullView({shadeColor.r, shadeColor.g, shadeColor.b, shade_});
  if (const float n = night() * std::clamp(maxNight, 0.0f, 1.0f); n > 0.002f)
    Draw::FullView({nightColor.r, nightColor.g, nightColor.b, n});

  if (!crowns_.empty()) {
    if (auto tex = SpriteCache::Get(splashSprite, 0.35f * ppu)) {
      for (const Crown& cr : crowns_) {
        const float t = cr.age / kCrownLife;
        // A crown of size 0.4 widens from 0.24 to 0.48 as it fades. Its centre sits 0.35 of its
        // height above the landing point, so 0.15 of the height reaches below it.
        const float w = cr.size * (0.6f + 0.6f * t), h = w * 0.64f;
        Vec2 at = view.ToPixel({cr.position.x, cr.position.y + h * 0.35f, 0});
        DrawOriented(tex.get(), at, {0, -1}, w * ppu / 2, h * ppu / 2, {1, 1, 1, 0.9f * (1 - t)});
      }
    }
  }

  // Each texture is fetched when the first drop of its kind turns up. While one weather gives way
  // to another, several kinds can be in the list.
  std::shared_ptr<Texture> rain, snow, hail;
  for (const Drop& d : drops_) {
    if (Gone(d)) continue;
    const Vec2 c = view.ToPixel({d.position.x, d.position.y, 0});
    const float fade = d.fading >= 0 ? std::max(0.0f, 1 - d.fading / kRetire) : 1;
    switch (d.kind) {
      case PrecipitationType::Rain: {
        if (!rain) rain = SpriteCache::Get(rainSprite, rainLength * ppu);
        // x is negated and y is not, since pixel y runs down: velocity (-3, -15) gives an up that
        // points up and to the right.
        const float len = d.velocity.Length();
        // The drop's tip points back up its path.
        Vec2 up = len > 0 ? Vec2{-d.velocity.x / len, d.velocity.y / len} : Vec2{0, -1};
        DrawOriented(rain.get(), c, up, rainWidth * ppu / 2, rainLength * d.size * ppu / 2, {1, 1, 1, 0.85f * fade});
        break;
      }
      case PrecipitationType::Snow: {
        if (!snow) snow = SpriteCache::Get(snowSprite, snowSizeMax * ppu);
        float a = 0.95f * fade;
        // The two fades multiply: half retired and half melted leaves 0.95 * 0.5 * 0.5, about
        // 0.24.
        if (d.settled >= 0) a *= 1 - d.settled / kSnowMelt;
        DrawOriented(snow.get(), c, UpFromDegrees(d.rotation), d.size * ppu / 2, d.size * ppu / 2, {1, 1, 1, a});
        break;
      }
      case PrecipitationType::Hail: {
        if (!hail) hail = SpriteCache::Get(hailSprite, hailSizeMax * ppu);
        DrawOriented(hail.get(), c, UpFromDegrees(d.rotation), d.size * ppu / 2, d.size * ppu / 2, {1, 1, 1, fade});
        break;
      }
      case PrecipitationType::None: break;
    }
  }

  const float f = flash();
  if (f > 0) Draw::FullView({flashColor.r, flashColor.g, flashColor.b, f * 0.7f});
  if (f > 0 && flashIntense_ && flashAge_ < kIntenseFlash) {
    // A half height of 5 at scale 1 makes the bolt 4.5 high and 3.9 wide. Its centre lies h / 2 +
    // 0.15 below boltAt_, so it hangs just under where the view's top edge was at the strike.
    const float h = 0.45f * (view.halfHeight * 2) * boltScale_, w = h * 26.0f / 30.0f;
    if (auto tex = SpriteCache::Get(boltSprite, h * ppu)) {
      Vec2 at = view.ToPixel({boltAt_.x, boltAt_.y - 0.15f - h / 2, 0});
      DrawOriented(tex.get(), at, {0, -1}, w * ppu / 2, h * ppu / 2, Color::white());
    }
  }
}

}  // namespace engine
