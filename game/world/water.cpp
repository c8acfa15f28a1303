/*
 * Keeps the sea's line, quads and trigger boxes fitted to the nodes of one WaterSurface. Each
 * frame Update advances the nodes first and then copies their heights into all three. Bodies reach
 * the surface through SplashWhereEntered, which finds the newly entered segments after a physics
 * step, while MoveWave pushes a run of nodes silently after a pause; both go through Splash. The
 * handle lists and the remembered trigger places are parallel arrays indexed by segment or by run,
 * so ClearSegments and SpawnWater have to change them together.
 */
#include "game/world/water.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/render_device.h"
#include "game/sound/water_sound_definition.h"
#include "game/world/water_detector.h"

namespace zoravel {

ZV_COMPONENT(Water) {
  t.field("z", &Water::z);
  t.field("splashSounds", &Water::splashSounds);
  t.field("exitSounds", &Water::exitSounds);
  t.field("splashSoundVolume", &Water::splashSoundVolume);
  t.field("splashSoundDelay", &Water::splashSoundDelay);
  t.field("sortingLayerName", &Water::sortingLayerName);
  t.field("sortingOrder", &Water::sortingOrder);
  t.field("topWaterMaterial", &Water::topWaterMaterial);
  t.field("watermesh", &Water::watermesh);
  t.field("leftWater", &Water::leftWater);
  t.field("rightWater", &Water::rightWater);
  t.method("ResetAudio", &Water::ResetAudio);
}

ZV_COMPONENT(Waters) { t.field("waters", &Waters::waters); }

namespace {

using engine::Vec3;

// The four corners of segment i's quad, in world space: top left, top right, bottom left, bottom
// right. Neighbours share their edges exactly, and the sea's picture is opaque up to its sides, so
// no seam shows between them. Only the software renderer, which rounds each rectangle to whole
// pixels by itself, could leave a pixel of sky between two flat quads: there the right edge
// reaches a hair into the next segment, a little more at the floor.
constexpr float kSoftwareSeamOverlap = 0.01f;
void QuadVertices(std::vector<Vec3>& out, float x0, float y0, float x1, float y1, float bottom, float z) {
  const float overlap = engine::RenderDevice::software() ? kSoftwareSeamOverlap : 0;
  out.resize(4);
  out[0] = {x0, y0, z};
  out[1] = {x1 + overlap, y1, z};
  out[2] = {x0, bottom, z};
  out[3] = {x1 + 2 * overlap, bottom, z};
}

}  // namespace

void Water::CreateWater(float minX, float maxX, int, int, float, float, float waveWaitMinArg, float waveWaitMaxArg) {
  // Made again: one wave routine, not two.
  if (waveRoutine_) StopRoutine(waveRoutine_);
  // The routine may start ahead of the surface: it waits first, and checks created() before it
  // touches a node.
  waveRoutine_ = StartRoutine(MoveWave(engine::Random::Range(waveWaitMinArg, waveWaitMaxArg)));
  SpawnWater(minX, maxX - minX, -3, -20);
}

void Water::ClearSegments() {
  auto& w = engine::World::Get();
  for (auto& h : meshobjects)
    if (engine::Object* o = h.get()) w.Destroy(o);
  for (auto& h : colliders)
    if (engine::Object* o = h.get()) w.Destroy(o);
  meshobjects.clear();
  meshes.clear();
  colliders.clear();
  triggerTops_.clear();
  triggerAt_.clear();
  // The entries hold segment numbers of the old strip; kept, they would be compared with the new
  // strip's numbers and could swallow a splash.
  entries_.Clear();
  // quads_ still points at the renderers of the destroyed segments. The two flags make the next
  // UpdateMeshes take new pointers and lay the quads whole.
  quadsLaid_ = false;
  quadsTaken_ = false;
}

engine::Object* Water::MakeSegment(int index) {
  auto& w = engine::World::Get();
  engine::Object* seg = nullptr;
  if (!watermesh.empty()) seg = w.Instantiate(watermesh.name, Vec3{0, 0, 0}, engine::Quat{});
  // Without a usable template the segment is a bare object, which is why SpawnWater adds a
  // MeshRenderer where it finds none. The warning comes once per water, not once per segment.
  if (!seg) {
    if (!warnedSegment_)
      engine::Log::Warn("water \"", object().name, "\": segment template \"", watermesh.name,
                        "\" cannot be made; plain segments instead");
    warnedSegment_ = true;
    seg = w.CreateObject("WaterSegment");
  }
  seg->name += std::to_string(index);
  return seg;
}

void Water::SpawnWater(float Left, float Width, float Top, float Bottom) {
  ClearSegments();
  surface.Spawn(Left, Width, Top, Bottom);
  if (surface.empty()) return;  // logged by the surface; the sea stays inert
  const int N = surface.nodeCount();
  const int E = surface.segmentCount();
  const float mw = surface.meshWidth;

  engine::LineRenderer* line = GetComponent<engine::LineRenderer>();
  if (!line) line = object().AddComponent<engine::LineRenderer>();
  if (line) {
    waterLine = engine::Handle<engine::LineRenderer>(line);
    if (topWaterMaterial) line->startColor = line->endColor = topWaterMaterial.color;
    line->renderQueue = 1000;
    line->useWorldSpace = true;
    line->startWidth = line->endWidth = 0.1f;
    line->SetPositionCount(N);
    for (int i = 0; i < N; ++i) line->SetPosition(i, {surface.xpositions[static_cast<size_t>(i)], Top, z});
  }

  meshobjects.reserve(static_cast<size_t>(E));
  meshes.reserve(static_cast<size_t>(E));
  for (int i = 0; i < E; ++i) {
    engine::Object* seg = MakeSegment(i);
    engine::MeshRenderer* mesh = seg->GetComponent<engine::MeshRenderer>();
    if (!mesh) mesh = seg->AddComponent<engine::MeshRenderer>();
    if (mesh) {
      QuadVertices(mesh->vertices, 0, Top, mw, Top, Bottom, z);
      mesh->uv = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
      // Two triangles over the corner order of QuadVertices, sharing the diagonal from top left
      // (0) to bottom right (3) and wound the same way round.
      mesh->triangles = {0, 1, 3, 3, 2, 0};
      GenerateMeshColors(*mesh);
      mesh->sortingLayerName = sortingLayerName;
      mesh->sortingOrder = sortingOrder;
    }
    seg->transform().SetParent(&transform(), true);
    meshobjects.emplace_back(seg);
    // Stored even when there is no renderer, so that index i stays segment i; UpdateMeshes passes
    // over such an entry.
    meshes.emplace_back(mesh);
  }
  // One trigger per run of segments (the last run may be shorter), placed by UpdateColliders.
  for (int first = 0; first < E; first += kSegmentsPerTrigger) {
    // With 24 segments the runs are 10, 10 and 4, giving three triggers.
    const int run = std::min(kSegmentsPerTrigger, E - first);
    // The trigger has to be a direct child of the sea: WaterDetector looks for the Water on its
    // parent.
    engine::Object* trig = engine::World::Get().CreateObject("Trigger", &transform());
    trig->layer = object().layer;
    auto* box = trig->AddComponent<engine::BoxCollider2D>();
    if (box) {
      box->size = {mw * static_cast<float>(run), TriggerHeight()};
      box->isTrigger = true;
    }
    trig->AddComponent<WaterDetector>();
    colliders.emplace_back(trig);
  }
  // NAN fails every comparison, so the first UpdateColliders must choose a top for each trigger
  // and cannot take it as already placed.
  triggerTops_.assign(colliders.size(), NAN);
  triggerAt_.assign(colliders.size(), Vec3{NAN, NAN, NAN});
  UpdateColliders();
  // The quads were built at x = 0 and take their places with the nodes.
  UpdateMeshes();
}

void Water::GenerateMeshColors(engine::MeshRenderer& mesh) const {
  mesh.colors.resize(mesh.vertices.size());
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    // The blend follows the world height cut to 0 ... 1: y = 0.25 lies a quarter of the way from
    // bottomColor to topColor. With a surface at -3 and a floor at -20 every corner gets t = 0.
    // Colours are set when a segment is made and do not follow the waves.
    float t = std::clamp(mesh.vertices[i].y, 0.0f, 1.0f);
    mesh.colors[i] = {bottomColor.r + (topColor.r - bottomColor.r) * t, bottomColor.g + (topColor.g - bottomColor.g) * t,
                      bottomColor.b + (topColor.b - bottomColor.b) * t, bottomColor.a + (topColor.a - bottomColor.a) * t};
  }
}

void Water::Update() {
  if (!created()) return;
  Water* l = leftWater.get();
  Water* r = rightWater.get();
  // A neighbour that has not been created has no end nodes to join, so it is passed as absent.
  // Step also fills lineHeights_, from which the loop below reads one height per node.
  surface.Step(l && l->created() ? &l->surface : nullptr, r && r->created() ? &r->surface : nullptr, &lineHeights_);
  if (engine::LineRenderer* line = waterLine.get()) {
    // The line's points written in one go.
    const size_t N = surface.xpositions.size();
    if (line->positions.size() != N) line->positions.resize(N);
    Vec3* const q = line->positions.data();
    const float* const x = surface.xpositions.data();
    const float* const h = lineHeights_.data();
    for (size_t i = 0; i < N; ++i) q[i] = {x[i], h[i], z};
  }
  UpdateMeshes();
  UpdateColliders();
}

void Water::UpdateMeshes() {
  const auto& x = surface.xpositions;
  const auto& y = surface.ypositions;
  // The sizes are unsigned: without the test for an empty strip, 0 - 1 would wrap to a huge count.
  const size_t E = std::min(meshes.size(), x.size() > 0 ? x.size() - 1 : 0);
  // QuadVertices for every segment, with the renderer asked once.
  const float overlap = engine::RenderDevice::software() ? kSoftwareSeamOverlap : 0;
  const float bottom = surface.bottom;
  // The quads' sides, floor and depth stay where they were laid while the strip has not moved:
  // then only the two top corners follow the nodes.
  const bool laid = quadsLaid_ && !x.empty() && laidX_.size() == x.size() &&
                    std::memcmp(laidX_.data(), x.data(), x.size() * sizeof(float)) == 0 && laidOverlap_ == overlap &&
                    laidBottom_ == bottom && laidZ_ == z;
  const uint64_t released = engine::Trackable::releasedCount();
  // These pointers are written through below, so they must be renewed before the loop whenever one
  // of them could have gone stale.
  if (!quadsTaken_ || quadsReleased_ != released || quads_.size() != meshes.size()) {
    quads_.resize(meshes.size());
    for (size_t i = 0; i < meshes.size(); ++i) quads_[i] = meshes[i].get();
    quadsReleased_ = released;
    quadsTaken_ = true;
  }
  engine::MeshRenderer* const* const quads = quads_.data();
  for (size_t i = 0; i < E; ++i) {
    engine::MeshRenderer* m = quads[i];
    if (!m) continue;
    // A quad whose vertex count is no longer four drops out of the short path and is laid whole
    // again.
    if (laid && m->vertices.size() == 4) {
      Vec3* q = m->vertices.data();
      q[0].y = y[i];
      q[1].y = y[i + 1];
      continue;
    }
    if (m->vertices.size() != 4) m->vertices.resize(4);
    Vec3* q = m->vertices.data();
    q[0] = {x[i], y[i], z};
    q[1] = {x[i + 1] + overlap, y[i + 1], z};
    q[2] = {x[i], bottom, z};
    q[3] = {x[i + 1] + 2 * overlap, bottom, z};
  }
  if (!laid) {
    laidX_ = x;
    laidOverlap_ = overlap;
    laidBottom_ = bottom;
    laidZ_ = z;
    quadsLaid_ = true;
  }
}

void Water::UpdateColliders() {
  const auto& x = surface.xpositions;
  const auto& y = surface.ypositions;
  const int E = std::min(surface.segmentCount(), static_cast<int>(colliders.size()) * kSegmentsPerTrigger);
  const float height = TriggerHeight();
  // A trigger is asked where it stands only when it should stand elsewhere than where it was put,
  // or the sea itself has moved since.
  const uint64_t seaAt = transform().changedAt();
  // The triggers are children and move along with the sea, so once its stamp changes the
  // remembered places prove nothing and each trigger is asked again.
  const bool seaStayed = seaAt == triggersSeaAt_;
  triggersSeaAt_ = seaAt;
  if (triggerAt_.size() != colliders.size()) triggerAt_.assign(colliders.size(), Vec3{NAN, NAN, NAN});
  for (size_t j = 0; j < colliders.size(); ++j) {
    const int first = static_cast<int>(j) * kSegmentsPerTrigger;
    if (first >= E) continue;
    const int run = std::min(kSegmentsPerTrigger, E - first);
    // Its run's nodes, both ends included: the top covers every splash box of the run and stays
    // over the water between the nodes, where precipitation lands.
    float highest = y[static_cast<size_t>(first)];
    for (int i = first + 1; i <= first + run; ++i) highest = std::max(highest, y[static_cast<size_t>(i)]);
    // Raised at once, lowered when it stands notably over them; a little headroom spares moving
    // it for every small rise.
    const float wanted = highest + WaterEntries::kBoxAbove;
    float& top = triggerTops_[j];
    // Written as !(top >= wanted) so that the initial NAN also counts as too low. With the highest
    // node at -3, wanted is -2.75 and the top is put at -2.74. A rise of 0.005 leaves it there; it
    // comes down only once wanted falls below -2.76.
    if (!(top >= wanted) || top - wanted > kTriggerSlack) top = wanted + kTriggerSlack / 2;
    // A box is placed by its centre: half the run's width right of its first node and half the
    // height below the top. The last, shorter run thus still starts at its own first node.
    const engine::Vec3 at{x[static_cast<size_t>(first)] + surface.meshWidth * static_cast<float>(run) * 0.5f, top - height / 2, 0};
    Vec3& was = triggerAt_[j];
    if (seaStayed && was.x == at.x && was.y == at.y && was.z == at.z) continue;
    engine::Object* o = colliders[j].get();
    if (!o) continue;
    if (o->transform().position() != at) o->transform().SetPosition(at);
    was = at;
  }
}

void Water::SplashWhereEntered(engine::Collider2D& hit) {
  size_t at;
  // On success `at` is the collider's slot in the ordered entries. It goes straight to See below,
  // so nothing may add or remove entries in between.
  if (!created() || !entries_.Find(hit, at)) return;  // in two of the sea's triggers
  engine::Object& other = hit.object();
  auto* body = other.GetComponent<engine::Rigidbody2D>();
  if (!body) return;
  // A sleeping body is still handed to See, which keeps its entry and segments alive without
  // looking for new ones. Otherwise it would splash again on waking in the water it was lying in.
  const bool asleep = body->bodyType == engine::RigidbodyType2D::Dynamic && body->IsSleeping();
  WaterEntries::Motion motion;
  motion.centre = body->worldCenterOfMass();
  motion.velocity = body->velocity();
  // The body turns in degrees per second and See needs radians: 90 becomes about 1.57.
  motion.radiansPerSecond = body->angularVelocity() * 3.14159265f / 180.0f;
  motion.seconds = engine::Time::fixedDeltaTime;
  entries_.See(at, hit, asleep, motion, surface, entered_);
  if (entered_.empty()) return;
  // The sign later picks the sound: negative is falling in, positive is coming out. A mass of 20
  // falling at 5 gives -0.2.
  const float velocity = body->velocity().y * body->mass / 500.0f;
  std::optional<int> position;
  if (auto* def = other.GetComponent<WaterSoundDefinition>()) position = def->SplashSoundPosition;
  for (long long g : entered_) {
    // Entered segments carry numbers that count from firstNode, not array indices: with firstNode
    // at 100, number 105 is index 5. Numbers outside the present strip are skipped.
    const long long i = g - surface.firstNode;
    if (i < 0 || i >= surface.segmentCount()) continue;
    Splash(surface.xpositions[static_cast<size_t>(i)] + surface.meshWidth * 0.5f, velocity, position, true);
  }
}

void Water::Splash(float xpos, float velocity, std::optional<int> splashSoundPosition, bool playSound) {
  // Tells MoveWave that the sea was disturbed during its pause. The self-made wave sets it too, so
  // MoveWave clears it afterwards.
  surface.waveSplashed = true;
  if (playSound) {
    if (velocity < 0 && !splashSounds.empty()) PlaySound(velocity, false, splashSoundPosition);
    if (velocity > 0 && !exitSounds.empty()) PlaySound(velocity, true, splashSoundPosition);
  }
  if (!created()) return;
  surface.Push(xpos, velocity);
}

void Water::PlaySound(float vel, bool exit, std::optional<int> splashSoundPosition) {
  // A silent body leaves before audioPlayed is set, so it does not hold back the sound of the next
  // one.
  if (splashSoundPosition && *splashSoundPosition == -1) return;
  // One gate for splash and exit sounds alike: a body entering five segments in one step pushes
  // the surface five times but is heard once.
  if (audioPlayed) return;
  std::string clip;
  if (exit) {
    if (exitSounds.empty()) return;
    // The upper end of the integer range is excluded, so the list's size can be passed as it is.
    clip = exitSounds[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(exitSounds.size())))];
  } else {
    const int position =
        WaterSoundDefinition::ChooseSplash(splashSoundPosition, static_cast<int>(splashSounds.size()), object().name);
    if (position == WaterSoundDefinition::kSilent) return;
    clip = splashSounds[static_cast<size_t>(position)];
  }
  // Loudness grows with the push: -0.2 gives 0.6, before splashSoundVolume and the final clamp.
  // The sound comes from the sea object's position, not from the splash.
  PlayClipAtPoint(clip, transform().position(), std::fabs(vel * 3));
  audioPlayed = true;
  // Called by name, so the string has to match the method registered at the top; if it never ran,
  // the gate would stay shut.
  Invoke("ResetAudio", std::clamp(splashSoundDelay, 0.05f, 1.0f));
}

engine::Object* Water::PlayClipAtPoint(const std::string& clip, engine::Vec3 pos, float vol) {
  if (clip.empty()) return nullptr;
  const float pitch = engine::Random::Range(0.9f, 1.1f);
  float volume = std::clamp(splashSoundVolume, 0.0f, 1.0f) * vol;
  // std::clamp lets NaN through, so it has to be caught before the last clamp. An infinite volume
  // becomes silence here, not full loudness.
  if (!std::isfinite(volume)) volume = 0;
  volume = std::clamp(volume, 0.0f, 1.0f);
  return engine::AudioSource::PlayClipAtPoint(clip, pos, volume, pitch);
}

engine::Routine Water::MoveWave(float seconds) {
  co_await engine::WaitSeconds{seconds};
  // A splash during the pause takes the place of the self-made wave, and only the next pause is
  // started.
  if (!surface.waveSplashed && created()) {
    const int count = engine::Random::Range(waveRangeMin, waveRangeMax);
    const float strength = engine::Random::Range(waveStrengthMin, waveStrengthMax);
    const WaterSurface::Run run = surface.WaveRun(count);
    for (int k = 0; k < run.length; ++k)
      Splash(surface.xpositions[static_cast<size_t>(run.start + k)], strength, std::nullopt, false);
  }
  surface.waveSplashed = false;
  // Each routine makes at most one wave and starts its successor. Storing the new id lets
  // CreateWater stop the routine that is actually waiting.
  waveRoutine_ = StartRoutine(MoveWave(engine::Random::Range(waveWaitMin, waveWaitMax)));
  co_await engine::NextFrame{};
}

void Water::MoveToRange(float minX, float) {
  if (!created()) return;
  // Only the nodes move here; line, quads and triggers follow in the next Update.
  surface.MoveToRange(minX);
}

}  // namespace zoravel
