// The sea: a spring surface (WaterSurface) drawn as a thin line along its nodes and one coloured
// quad per segment reaching down to the sea floor. Every segment has a splash box, as wide as the
// segment and from 1.25 below to 0.25 above its left node: a body entering one splashes that
// segment (WaterEntries keeps count). The physics sees a few wide "Trigger" boxes instead, one per
// run of segments, whose tops ride 0.25 above the run's highest node (where precipitation lands)
// and which reach below the splash boxes; a body touching one is looked at after every physics
// step. Inert until CreateWater; from then on one simulation step per rendered frame. When nothing
// has splashed for a while the sea makes a small wave by itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/world/water_entries.h"
#include "game/world/water_surface.h"

namespace engine {
class Collider2D;
}

namespace zoravel {

class Water : public engine::Component {
 public:
  // ---- scene settings ----
  float z = 10;  // of the line points and of every quad vertex
  std::vector<std::string> splashSounds;  // clips below assets/sounds/ for bodies falling in
  std::vector<std::string> exitSounds;    // ... and for bodies coming up through the surface
  float splashSoundVolume = 0.99f;        // 0 ... 1
  float splashSoundDelay = 0.15f;         // 0.05 ... 1 s between two splash sounds
  std::string sortingLayerName = "Default";
  int sortingOrder = 10;
  engine::Material topWaterMaterial;  // the surface line's colour
  engine::TemplateRef watermesh;      // cloned for every segment: carries a MeshRenderer
  engine::Handle<Water> leftWater, rightWater;  // neighbours whose end nodes join this one

  // ---- fixed values ----
  const engine::Color topColor = engine::Color::white();
  const engine::Color bottomColor = engine::Color::white();
  const int waveRangeMin = 6;
  const int waveRangeMax = 30;  // excluded
  const float waveStrengthMin = -0.01f;
  const float waveStrengthMax = -0.18f;
  const float waveWaitMin = 5;
  const float waveWaitMax = 15;
  // The physics' triggers: segments per trigger, how far a trigger reaches below the splash boxes
  // of its run (the run's nodes may lie that much below its highest one), and how far its top may
  // stand over the highest splash box before it is lowered (it is raised at once).
  static constexpr int kSegmentsPerTrigger = 10;
  static constexpr float kTriggerReach = 1.0f;
  static constexpr float kTriggerSlack = 0.02f;

  // ---- state ----
  WaterSurface surface;  // the nodes: xpositions, ypositions, velocities, accelerations...
  engine::Handle<engine::LineRenderer> waterLine;
  std::vector<engine::Handle<engine::Object>> meshobjects;     // one per segment
  std::vector<engine::Handle<engine::MeshRenderer>> meshes;    // the quad of each segment
  std::vector<engine::Handle<engine::Object>> colliders;       // the "Trigger" of each run of segments
  bool audioPlayed = false;

  bool created() const { return !surface.empty(); }

  // Starts the self-made waves (first pause drawn from [waveWaitMin, waveWaitMax] given here) and
  // builds a surface from minX to maxX resting at y = -3 over a floor at y = -20. The four range
  // and strength arguments are not kept: later waves use the water's own fixed values.
  void CreateWater(float minX, float maxX, int waveRangeMinArg, int waveRangeMaxArg, float waveStrengthMinArg,
                   float waveStrengthMaxArg, float waveWaitMinArg, float waveWaitMaxArg);
  // Nodes, line, segments and triggers. A width that gives no segment builds nothing (logged).
  void SpawnWater(float Left, float Width, float Top, float Bottom);

  // A collider touching one of the sea's triggers after a physics step: for every segment its
  // body's collider has entered since the step before, a splash at the middle of the segment with
  // the body's vertical velocity x mass / 500 and the splash sound its WaterSoundDefinition
  // chooses. Only colliders with a Rigidbody2D on their own object splash.
  void SplashWhereEntered(engine::Collider2D& hit);

  // Pushes the node nearest to xpos by velocity (the push is dropped if the node's speed would
  // reach 0.4), with a splash or exit sound when playSound. splashSoundPosition: absent = a
  // random splash, -1 = silent, else the index of the splash sound.
  void Splash(float xpos, float velocity, std::optional<int> splashSoundPosition, bool playSound);

  // Keeps the strip's left end near minX (maxX is not needed: the strip never changes length).
  void MoveToRange(float minX, float maxX);

  void PlaySound(float vel, bool exit, std::optional<int> splashSoundPosition);
  // Plays the clip on a "TempAudio" object at pos, pitch 0.9 ... 1.1, volume splashSoundVolume x vol
  // clamped to 0 ... 1. Nothing for an empty or unplayable clip.
  engine::Object* PlayClipAtPoint(const std::string& clip, engine::Vec3 pos, float vol);
  void ResetAudio() { audioPlayed = false; }

  void GenerateMeshColors(engine::MeshRenderer& mesh) const;
  void UpdateMeshes();
  // Puts each trigger over its run of segments, its top 0.25 above the run's highest node.
  void UpdateColliders();
  engine::Routine MoveWave(float seconds);

  // The height of the surface at x (the rest height beyond the strip).
  float SurfaceHeightAt(float x) const { return surface.HeightAt(x); }

  void FixedUpdate() override { entries_.BeginStep(); }
  void Update() override;

 private:
  void ClearSegments();
  engine::Object* MakeSegment(int index);
  float TriggerHeight() const { return WaterEntries::kBoxBelow + WaterEntries::kBoxAbove + kTriggerReach; }
  WaterEntries entries_;
  std::vector<long long> entered_;
  std::vector<float> triggerTops_;  // where each trigger's top stands
  // Where each trigger was last put or found, good while the sea's own placement keeps the stamp
  // it had then (nothing else moves the triggers).
  std::vector<engine::Vec3> triggerAt_;
  uint64_t triggersSeaAt_ = 0;
  std::vector<float> lineHeights_;
  // Where the quads' sides, floor and depth were last laid (UpdateMeshes).
  std::vector<float> laidX_;
  float laidOverlap_ = 0, laidBottom_ = 0, laidZ_ = 0;
  bool quadsLaid_ = false;
  // The quads as plain pointers, taken from their handles again whenever anything was destroyed
  // since they were (engine::Trackable::releasedCount()) or the sea's segments were made again.
  std::vector<engine::MeshRenderer*> quads_;
  uint64_t quadsReleased_ = 0;
  bool quadsTaken_ = false;
  bool warnedSegment_ = false;
  uint64_t waveRoutine_ = 0;
};

// A plain list of water bodies.
class Waters : public engine::Component {
 public:
  std::vector<engine::Handle<Water>> waters;
};

}  // namespace zoravel
