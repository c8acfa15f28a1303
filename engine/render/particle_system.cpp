/*
 * Simulates and draws particles in world space. Simulate first ages and moves the living, then
 * runs an emission clock through one or more cycles, and bursts and the steady rate both end in
 * EmitFrom and Spawn. A particle that dies keeps its place in the list, marked with kGone and
 * counted in gone_, so each loop here has to skip it until CloseGaps removes it. Draw turns each
 * living particle in view into one textured quad.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/render/drawable_fields.h"
#include "engine/core/time.h"
#include "engine/render/draw.h"

namespace engine {

template <>
struct FieldCodec<ParticleBurst> {
  // A missing key reads as a null Json, fails its type test and gives the error text. A negative
  // count becomes 0. A negative time loads but never fires, as Simulate's window starts at 0 or
  // later.
  static bool Read(const Json& j, ParticleBurst& b, LoadContext&, std::string& err) {
    if (!j.is_object() || !j.value("time", Json()).is_number() || !j.value("count", Json()).is_number_integer())
      return err = "a burst is {\"time\": seconds, \"count\": n}", false;
    b.time = j["time"].get<float>();
    b.count = std::max(0, j["count"].get<int>());
    return true;
  }
};
ZV_COMPONENT(ParticleSystem) {
  t.field("bursts", &ParticleSystem::bursts);
  t.field("duration", &ParticleSystem::duration);
  t.field("looping", &ParticleSystem::looping);
  t.field("playOnAwake", &ParticleSystem::playOnAwake);
  t.field("startDelay", &ParticleSystem::startDelay);
  t.field("startLifetime", &ParticleSystem::startLifetime);
  t.field("startLifetimeMax", &ParticleSystem::startLifetimeMax);
  t.field("startSpeed", &ParticleSystem::startSpeed);
  t.field("startSpeedMax", &ParticleSystem::startSpeedMax);
  t.field("startSize", &ParticleSystem::startSize);
  t.field("startSizeMax", &ParticleSystem::startSizeMax);
  t.field("startRotationMax", &ParticleSystem::startRotationMax);
  t.field("angularVelocityMax", &ParticleSystem::angularVelocityMax);
  t.field("startColor", &ParticleSystem::startColor);
  t.field("startColor2", &ParticleSystem::startColor2);
  t.field("gravityModifier", &ParticleSystem::gravityModifier);
  t.field("rateOverTime", &ParticleSystem::rateOverTime);
  t.field("maxParticles", &ParticleSystem::maxParticles);
  t.field("shapeRadius", &ParticleSystem::shapeRadius);
  t.field("shapeAngle", &ParticleSystem::shapeAngle);
  t.field("fadeOut", &ParticleSystem::fadeOut);
  t.field("sprite", &ParticleSystem::sprite);
  AddDrawableFields(t);
  t.method("Play", &ParticleSystem::Play);
  // Emit has two overloads, so the cast picks the one that takes only a count.
  t.method("Emit", static_cast<void (ParticleSystem::*)(int)>(&ParticleSystem::Emit));
}


namespace {
// With b at or below a, the result is a and no random number is drawn: startSpeed 5 with a Max of
// 0 gives 5.
float Pick(float a, float b) { return b > a ? Random::Range(a, b) : a; }

// What a dead particle's place holds until the gaps are closed (a living one's remaining
// lifetime is a number, however its owner sets it).
constexpr float kGone = -std::numeric_limits<float>::infinity();

std::shared_ptr<Texture> SoftDot() {
  static std::shared_ptr<Texture> dot = [] {
    Bitmap img(32, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        float dx = (static_cast<float>(x) - 15.5f) / 16, dy = (static_cast<float>(y) - 15.5f) / 16;
        float d = std::sqrt(dx * dx + dy * dy);
        // Opaque out to two thirds of the radius, then a linear fade: d = 0.5 clamps to 1, d = 0.9
        // gives 0.3, and the corners, beyond d = 1, clamp to 0.
        float a = std::clamp((1 - d) * 3, 0.0f, 1.0f);
        uint8_t* p = img.pixel(x, y);
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<uint8_t>(a * 255);
      }
    return Texture::FromImage(std::move(img));
  }();
  return dot;
}
}  // namespace

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

// Calling this while playing leaves the clock alone. After a stop it starts over, start delay
// included, rather than resuming.
void ParticleSystem::Play() {
  if (!playing_) {
    time_ = -startDelay;
    emitDebt_ = 0;
  }
  playing_ = true;
}

// Only emission stops here. Without clear, the living particles go on ageing, because Simulate
// moves them before it looks at playing_.
void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) Clear();
}

bool ParticleSystem::Gone(const Particle& p) { return p.remainingLifetime == kGone; }

// Places shift here, so references and indices taken earlier no longer hold. It must not run
// inside a loop over the list.
void ParticleSystem::CloseGaps() const {
  if (gone_ == 0) return;
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), Gone), particles_.end());
  gone_ = 0;
}

void ParticleSystem::Emit(int count) { EmitFrom(count, nullptr); }

// An empty function is passed on as null, which means the shape places the particles.
void ParticleSystem::Emit(int count, const std::function<Vec3()>& place) { EmitFrom(count, place ? &place : nullptr); }

void ParticleSystem::EmitFrom(int count, const std::function<Vec3()>* place) {
  // Never more than there is room for, however many are asked for.
  const int room = std::max(0, maxParticles) - particleCount();
  count = std::min(count, room);
  if (count <= 0) return;
  // Where the object stands is read once for the whole burst, unless a born particle's handler
  // could move it in between.
  Placement at;
  for (int i = 0; i < count; ++i) {
    if (i == 0 || onParticleBorn) at = Placement{};
    Spawn(at, place);
  }
}

void ParticleSystem::Spawn(Placement& at, const std::function<Vec3()>* place) {
  const Transform& t = transform();
  Particle p;
  float angle = Random::Range(0.0f, 6.2831853f);
  // The square root spreads births evenly over the disc's area: a draw of 0.25 gives half the
  // radius, and the inner half holds a quarter of the area.
  float r = shapeRadius > 0 ? shapeRadius * std::sqrt(Random::Range(0.0f, 1.0f)) : 0;
  if (place) {
    // Placed by the caller once the start values are drawn.
  } else if (r > 0) {
    p.position = t.TransformPoint({r * std::cos(angle), r * std::sin(angle), 0});
  } else {
    // Born on the object's own point: the same for every particle of the burst.
    if (!at.haveOrigin) {
      at.origin = t.TransformPoint({0, 0, 0});
      at.haveOrigin = true;
    }
    p.position = at.origin;
  }
  float spread = Random::Range(-shapeAngle, shapeAngle) * 3.14159265f / 180;
  if (!at.haveRotation) {
    at.rotation = t.rotation();
    at.haveRotation = true;
  }
  // A spread of 0 gives (0, 1, 0), the object's up axis; 90 degrees would give (-1, 0, 0).
  Vec3 dir = at.rotation * Vec3{-std::sin(spread), std::cos(spread), 0};
  p.velocity = dir * Pick(startSpeed, startSpeedMax);
  // The floor keeps startLifetime above zero, since Draw divides by it.
  p.startLifetime = p.remainingLifetime = std::max(0.001f, Pick(startLifetime, startLifetimeMax));
  p.size = Pick(startSize, startSizeMax);
  p.rotation = startRotationMax > 0 ? Random::Range(-startRotationMax, startRotationMax) : 0;
  p.angularVelocity = angularVelocityMax > 0 ? Random::Range(-angularVelocityMax, angularVelocityMax) : 0;
  p.color = startColor2.a > 0 ? Color::Lerp(startColor, startColor2, Random::Range(0.0f, 1.0f)) : startColor;
  if (place) p.position = (*place)();
  particles_.push_back(p);
  // The handler gets the stored particle, so its changes stay. The reference holds only until the
  // list grows or is closed up.
  if (onParticleBorn) onParticleBorn(particles_.back());
}

void ParticleSystem::Update() { Simulate(Time::deltaTime); }

void ParticleSystem::Simulate(float dt) {
  // Written this way round, the test turns away NaN as well as zero and negative steps.
  if (!(dt > 0)) return;
  // Age and move what is alive; those whose time is up leave their places behind.
  const float g = -9.81f * gravityModifier;
  for (Particle& p : particles_) {
    if (Gone(p)) continue;
    p.remainingLifetime -= dt;
    if (p.remainingLifetime <= 0) {
      p.remainingLifetime = kGone;
      ++gone_;
      continue;
    }
    // Velocity changes before position, so gravity already counts in this step: from rest with
    // modifier 1 and dt 0.1, velocity drops by 0.981 and position by 0.0981.
    p.velocity.y += g * dt;
    p.position += p.velocity * dt;
    p.rotation += p.angularVelocity * dt;
  }
  // With 1000 places the gaps close once 250 are dead. This comes before emission, so newborns are
  // not aged in the step that bears them.
  if (gone_ * 4 >= particles_.size()) CloseGaps();
  if (!playing_) return;
  float before = time_;
  time_ += dt;
  // A negative clock is the start delay. If it ends within the step, only the part after 0 emits:
  // -0.01 plus 0.03 leaves 0.02 seconds.
  if (time_ < 0) return;
  float from = std::max(0.0f, before);
  // The minimum makes each pass of the loop use up some time; a looping system with duration 0
  // would otherwise never leave it.
  const float cycle = std::max(0.01f, duration);
  for (;;) {
    const float end = std::min(time_, cycle);
    // The window includes its start but not its end, so a burst on the border of two steps fires
    // once, in the later one. A burst at or past the cycle's length never fires.
    for (const ParticleBurst& b : bursts)
      if (b.time >= from && b.time < end) Emit(b.count);
    if (rateOverTime > 0 && end > from) {
      // Fractions carry over: 25 per second over 0.1 s owes 2.5, so 2 are born now and 3 in the
      // next such step. The cap keeps a long step from piling up more debt than maxParticles could
      // hold.
      emitDebt_ = std::min(emitDebt_ + (end - from) * rateOverTime, static_cast<float>(std::max(0, maxParticles)) + 1);
      int n = static_cast<int>(emitDebt_);
      emitDebt_ -= static_cast<float>(n);
      Emit(n);
    }
    if (time_ < cycle) break;
    if (!looping) {
      playing_ = false;
      break;
    }
    // The rest of the step belongs to the next cycle.
    time_ -= cycle;
    // With a cycle of 5, a clock at 5.03 becomes 0.03 and the next pass covers 0 to 0.03, bursts
    // at 0 included. A step longer than several cycles goes round once for each.
    from = 0;
  }
}

// Returns the centre and half extents. With none living it is a box of no size at the object's
// position.
Bounds ParticleSystem::bounds() const {
  auto first = std::find_if_not(particles_.begin(), particles_.end(), Gone);
  if (first == particles_.end()) return {transform().position(), {}};
  Vec3 lo = first->position, hi = lo;
  for (const Particle& p : particles_) {
    if (Gone(p)) continue;
    lo = {std::min(lo.x, p.position.x - p.size / 2), std::min(lo.y, p.position.y - p.size / 2), std::min(lo.z, p.position.z)};
    hi = {std::max(hi.x, p.position.x + p.size / 2), std::max(hi.y, p.position.y + p.size / 2), std::max(hi.z, p.position.z)};
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

void ParticleSystem::Draw(const View& view) {
  if (particleCount() == 0) return;
  const float ppu = view.pixelsPerUnit();
  std::shared_ptr<Texture> tex = sprite.empty() ? SoftDot() : SpriteCache::Get(sprite, startSize * ppu);
  if (!tex) return;
  for (const Particle& p : particles_) {
    if (Gone(p)) continue;
    Vec2 c = view.ToPixel(p.position);
    float h = p.size * ppu / 2;
    float a = p.rotation * 3.14159265f / 180;
    // These are half edges in pixels: at 0 degrees ux is (h, 0) and uy is (0, h), at 90 degrees ux
    // is (0, -h) and uy is (h, 0).
    Vec2 ux{std::cos(a) * h, -std::sin(a) * h}, uy{std::sin(a) * h, std::cos(a) * h};
    Vec2 corners[4] = {c - ux + uy, c + ux + uy, c + ux - uy, c - ux - uy};
    if (!Draw::InView(corners)) continue;
    Color col = p.color;
    // With 1 of 5 seconds left, alpha is a fifth of the particle's own. The clamp matters when a
    // handler raises remainingLifetime above startLifetime. Only the copy fades.
    if (fadeOut) col.a *= std::clamp(p.remainingLifetime / p.startLifetime, 0.0f, 1.0f);
    Draw::Quad(tex.get(), corners, col);
  }
}

}  // namespace engine
