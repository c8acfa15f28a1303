/*
 * Copies the mesh's vertices each frame, gives up to 121 of them a new z from Perlin noise sampled
 * at their x and y, and writes the whole array back. Since x and y stay untouched and z is
 * replaced, heights do not build up over frames.
 */
#include "game/world/generate_wave_script.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/math/noise.h"

namespace zoravel {

ZV_COMPONENT(GenerateWaveScript) {
  t.field("heightScale", &GenerateWaveScript::heightScale);
  t.field("detailScale", &GenerateWaveScript::detailScale);
  t.field("waveSpeed", &GenerateWaveScript::waveSpeed);
  t.field("waves", &GenerateWaveScript::waves);
}

void GenerateWaveScript::Update() {
  engine::MeshRenderer* mesh = GetComponent<engine::MeshRenderer>();
  myMesh = engine::Handle<engine::MeshRenderer>(mesh);
  if (!mesh) return;
  vertices = mesh->vertices;
  // A mesh smaller than the grid is only partly waved; never read past its vertices.
  const int count = std::min(kGrid * kGrid, static_cast<int>(vertices.size()));
  for (int k = 0; k < count; ++k) CalculationMethod(k, k / kGrid);
  mesh->vertices = vertices;
}

void GenerateWaveScript::CalculationMethod(int k, int row) {
  engine::Vec3& v = vertices[static_cast<size_t>(k)];
  const engine::Vec3 p = transform().position();
  // A scale of zero counts as 1, so the divisions below stay finite.
  const float detail = detailScale != 0 ? detailScale : 1;
  const float speed = waveSpeed != 0 ? waveSpeed : 1;
  float u, w;
  if (waves) {
    const float t = static_cast<float>(engine::Time::time);
    u = t / speed + v.x / detail;
    w = t / speed + (v.y + p.y) / detail;
  } else {
    u = (v.x + p.x) / detail;
    w = (v.y + p.y) / detail;
  }
  // Each row lies one unit lower than the one before: vertex 25 is in row 2, so its noise height
  // is reduced by 2.
  v.z = engine::Noise::Perlin(u, w) * heightScale - static_cast<float>(row);
}

}  // namespace zoravel
