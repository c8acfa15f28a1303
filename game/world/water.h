// The sea: a spring surface (WaterSurface) drawn as a thin line along its nodes and one coloured
// quad per segment reaching down to the sea floor, with a trigger box on every segment so that
// falling bodies splash into it. Inert until CreateWater; from then on one simulation step per
// rendered frame. When nothing has splashed for a while the sea makes a small wave by itself.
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
#include "game/world/water_surface.h"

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

  // ---- state ----
  WaterSurface surface;  // the nodes: xpositions, ypositions, velocities, accelerations...
  engine::Handle<engine::LineRenderer> waterLine;
  std::vector<engine::Handle<engine::Object>> meshobjects;     // one per segment
  std::vector<engine::Handle<engine::MeshRenderer>> meshes;    // the quad of each segment
  std::vector<engine::Handle<engine::Object>> colliders;       // the "Trigger" of each segment
  bool audioPlayed = false;

  bool created() const { return !surface.empty(); }

  // Starts the self-made waves (first pause drawn from [waveWaitMin, waveWaitMax] given here) and
  // builds a surface from minX to maxX resting at y = -3 over a floor at y = -20. The four range
  // and strength arguments are not kept: later waves use the water's own fixed values.
  void CreateWater(float minX, float maxX, int waveRangeMinArg, int waveRangeMaxArg, float waveStrengthMinArg,
                   float waveStrengthMaxArg, float waveWaitMinArg, float waveWaitMaxArg);
  // Nodes, line, segments and triggers. A width that gives no segment builds nothing (logged).
  void SpawnWater(float Left, float Width, float Top, float Bottom);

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
  void UpdateColliders();
  engine::Routine MoveWave(float seconds);

  // The height of the surface at x (the rest height beyond the strip).
  float SurfaceHeightAt(float x) const { return surface.HeightAt(x); }

  void Update() override;

 private:
  void ClearSegments();
  engine::Object* MakeSegment(int index);
  std::vector<float> lineHeights_;
  bool warnedSegment_ = false;
  uint64_t waveRoutine_ = 0;
};

// A plain list of water bodies.
class Waters : public engine::Component {
 public:
  std::vector<engine::Handle<Water>> waters;
};

}  // namespace zoravel
