/*
 * Measures the camera's view, widens it by offset and uses that range first to build the sea and
 * then to shift it. Start makes the first attempt and Update repeats it until the view can be
 * measured. From then on tried_ stays set even if no sea came of it, so a bad template is reported
 * once and not every frame.
 */
#include "game/world/water_director.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "game/util/camera_extensions.h"
#include "game/world/water.h"

namespace zoravel {

ZV_COMPONENT(WaterDirector) {
  t.field("mainCamera", &WaterDirector::mainCamera);
  t.field("waterManagerBase", &WaterDirector::waterManagerBase);
  t.field("offset", &WaterDirector::offset);
  t.field("waveRangeMin", &WaterDirector::waveRangeMin);
  t.field("waveRangeMax", &WaterDirector::waveRangeMax);
  t.field("waveStrengthMin", &WaterDirector::waveStrengthMin);
  t.field("waveStrengthMax", &WaterDirector::waveStrengthMax);
  t.field("waveWaitMin", &WaterDirector::waveWaitMin);
  t.field("waveWaitMax", &WaterDirector::waveWaitMax);
}

namespace {

void SetLayerRecursively(engine::Object& o, int layer) {
  o.layer = layer;
  for (engine::Object* c : o.transform().children()) SetLayerRecursively(*c, layer);
}

}  // namespace

engine::Camera* WaterDirector::Cam() const {
  if (engine::Camera* c = mainCamera.get()) return c;
  return engine::Camera::main();
}

bool WaterDirector::Range(float& minX, float& maxX) const {
  engine::Camera* cam = Cam();
  if (!cam || !engine::Screen::HasArea()) return false;
  engine::Bounds view = CameraExtensions::OrthographicBounds(*cam);
  const float cx = view.center.x, hw = view.extents.x;
  // A view centred on 5 with half width 8 and offset 3 gives -6 to 16.
  minX = cx - hw - offset;
  maxX = cx + hw + offset;
  // minX and maxX are already written when this fails, so callers must go by the result. The test
  // hw > 0 also refuses NaN.
  return std::isfinite(minX) && std::isfinite(maxX) && hw > 0;
}

Water* WaterDirector::water() const {
  engine::Object* o = waterManager.get();
  return o ? o->GetComponent<Water>() : nullptr;
}

void WaterDirector::Start() {
  if (!mainCamera) mainCamera = engine::Handle<engine::Camera>(engine::Camera::main());
  SpawnWater();
}

bool WaterDirector::SpawnWater() {
  if (tried_) return true;
  float minX = 0, maxX = 0;
  if (!Range(minX, maxX)) return false;  // no view yet: try again next frame
  tried_ = true;
  if (waterManagerBase.empty()) {
    engine::Log::Warn("WaterDirector \"", object().name, "\": no waterManagerBase; the level has no sea");
    return true;
  }
  engine::Object* clone = engine::World::Get().Instantiate(waterManagerBase.name);
  if (!clone) {
    engine::Log::Warn("WaterDirector \"", object().name, "\": cannot make the sea from \"", waterManagerBase.name, "\"");
    return true;
  }
  waterManager = engine::Handle<engine::Object>(clone);
  Water* w = clone->GetComponent<Water>();
  if (!w) {
    engine::Log::Warn("WaterDirector \"", object().name, "\": template \"", waterManagerBase.name,
                      "\" has no Water; the level has no sea");
    return true;
  }
  w->CreateWater(minX, maxX, waveRangeMin, waveRangeMax, waveStrengthMin, waveStrengthMax, waveWaitMin, waveWaitMax);
  // The layer is set after CreateWater because the segments and triggers made there are children
  // of the clone and need it too.
  const int layer = engine::Project::Get().LayerFromName("SeaForPrecipitation");
  if (layer < 0) engine::Log::Warn("WaterDirector: the project has no layer \"SeaForPrecipitation\"");
  else SetLayerRecursively(*clone, layer);
  return true;
}

void WaterDirector::Update() {
  if (!tried_) {
    SpawnWater();
    return;
  }
  // Looked up afresh each frame, so a sea that was never made or has since been destroyed just
  // ends the update.
  Water* w = water();
  if (!w) return;
  float minX = 0, maxX = 0;
  if (!Range(minX, maxX)) return;
  w->MoveToRange(minX, maxX);
}

}  // namespace zoravel
