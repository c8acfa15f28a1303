// A wavy sheet: each frame the z of every vertex of its own mesh (an 11 x 11 grid, row by row) is
// set from smooth noise, moving with time when `waves` is on.
#pragma once

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"

namespace zoravel {

class GenerateWaveScript : public engine::Component {
 public:
  float heightScale = 5;
  float detailScale = 5;
  float waveSpeed = 5;
  bool waves = false;

  engine::Handle<engine::MeshRenderer> myMesh;
  std::vector<engine::Vec3> vertices;

  void Update() override;
  void CalculationMethod(int k, int row);

  static constexpr int kGrid = 11;  // vertices per row and per column
};

}  // namespace zoravel
