// Makes the level's sea from a template when the level starts and keeps its node strip under the
// camera: the view's width plus `offset` on each side.
#pragma once

#include "engine/core/field_codec.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace zoravel {

class Water;

class WaterDirector : public engine::Component {
 public:
  engine::Handle<engine::Camera> mainCamera;  // the main camera when not set
  engine::TemplateRef waterManagerBase;       // a template carrying a Water
  float offset = 3;
  engine::Handle<engine::Object> waterManager;  // the clone, once made
  int waveRangeMin = 6, waveRangeMax = 30;
  float waveStrengthMin = -0.01f, waveStrengthMax = -0.18f;
  float waveWaitMin = 5, waveWaitMax = 15;

  void Start() override;
  void Update() override;
  // Clones the template, builds its sea across the view and puts it all on "SeaForPrecipitation".
  // Waits (returns false) while the view cannot be measured; true once tried.
  bool SpawnWater();
  Water* water() const;

 private:
  engine::Camera* Cam() const;
  // The strip's ends for the current view; false when the view cannot be measured.
  bool Range(float& minX, float& maxX) const;
  bool tried_ = false;
};

}  // namespace zoravel
