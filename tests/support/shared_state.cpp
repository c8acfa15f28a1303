/*
 * Brings process-wide state back to a known start between tests. The first call takes a snapshot
 * of the starting values into a function-local static, and calls after that reuse it. Each call
 * empties the world before anything else, then the key-value store, then reloads the content, and
 * after that writes settings and hooks back. State without a saved copy is cleared or given a
 * fixed value instead. A new process-wide setting with a default of its own needs two edits: a
 * member in the snapshot and an assignment in the reset.
 */
#include "support/shared_state.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/project.h"
#include "engine/core/random.h"
#include "engine/core/scene_file.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/render_device.h"
#include "engine/services/links.h"
#include "engine/services/usage_reporting.h"
#include "engine/storage/key_value_store.h"
#include "game/app/global_vars.h"
#include "game/app/scene_loader.h"
#include "game/app/ui_manager.h"
#include "game/camera/follow_cameras.h"
#include "game/common/animal_state_hooks.h"
#include "game/common/snapshot_hooks.h"
#include "game/drag/visible_collider.h"
#include "game/grownup/localise_text.h"
#include "game/grownup/parental_gate_wait.h"
#include "game/pictures/picture_registry.h"

namespace testing_support {

namespace {

// What the program starts with, taken before the first test changes anything: the hooks the game
// installs while it loads, and the defaults of the process-wide settings.
struct Initial {
  // The default initializers read the live globals at the moment the object is built, so the
  // values are right only if nothing has changed them before the first reset.
  std::filesystem::path assets = engine::Assets::Root();
  bool drawOnlyReadFrames = engine::RenderDevice::drawsOnlyReadFrames();
  int screenWidth = engine::Screen::width;
  int screenHeight = engine::Screen::height;
  engine::Rect safeArea = engine::Screen::safeArea;
  std::string language = engine::Platform::language;
  bool isAndroid = engine::Platform::isAndroid;
  std::string version = engine::Platform::version;
  float fixedDeltaTime = engine::Time::fixedDeltaTime;
  float maximumDeltaTime = engine::Time::maximumDeltaTime;
  engine::UsageReporting usage{};

  std::string imageName = zoravel::GlobalVars::ImageName;
  bool parentalGateIsShown = zoravel::GlobalVars::ParentalGateIsShown;
  bool backgroundDraggingEnable = zoravel::GlobalVars::BackgroundDraggingEnable;
  bool returnToBoatDisabled = zoravel::GlobalVars::returnToBoatDisabled;
  bool overlayEnabled = zoravel::VisibleCollider::overlayEnabled;

  // The hooks are copied whole, so one that is empty at the start is put back as empty.
  decltype(zoravel::SnapshotHooks::isWaitingOnIsland) isWaitingOnIsland = zoravel::SnapshotHooks::isWaitingOnIsland;
  decltype(zoravel::SnapshotHooks::removeFromIsland) removeFromIsland = zoravel::SnapshotHooks::removeFromIsland;
  decltype(zoravel::SnapshotHooks::currentWeather) currentWeather = zoravel::SnapshotHooks::currentWeather;
  decltype(zoravel::SnapshotHooks::setWeather) setWeather = zoravel::SnapshotHooks::setWeather;
  decltype(zoravel::AnimalStateHooks::isDragging) isDragging = zoravel::AnimalStateHooks::isDragging;
  decltype(zoravel::AnimalStateHooks::isScalingUp) isScalingUp = zoravel::AnimalStateHooks::isScalingUp;
  decltype(zoravel::WeatherSwitches::setLightning) setLightning = zoravel::WeatherSwitches::setLightning;
  decltype(zoravel::WeatherSwitches::setPrecipitationNone) setPrecipitationNone =
      zoravel::WeatherSwitches::setPrecipitationNone;
  decltype(zoravel::PictureRegistry::onRegistered) onRegistered = zoravel::PictureRegistry::onRegistered;

  Initial() {
    using U = engine::UsageReporting;
    usage.analyticsInitializeOnStartup = U::analyticsInitializeOnStartup;
    usage.analyticsEnabled = U::analyticsEnabled;
    usage.deviceStatsEnabled = U::deviceStatsEnabled;
    usage.limitUserTracking = U::limitUserTracking;
    usage.performanceReportingEnabled = U::performanceReportingEnabled;
    usage.hasPerformanceReporting = U::hasPerformanceReporting;
  }
};

}  // namespace

void ResetSharedState() {
  // Built on the first call and not as a global, because the order of static initialization across
  // source files is unspecified and a global could copy the hooks before they were installed. It
  // also has to stand above the first change below.
  static const Initial initial;

  // The world first: it destroys every object, kept ones too (the managers made on first use), and
  // waits for the picture worker, so nothing writes to the store or the data folder after this.
  engine::World::Get().Reset();
  // Comes after the world reset so that values saved by objects while they were being destroyed
  // are wiped as well.
  engine::KeyValueStore::Instance().DeleteAll();

  // The root goes back before the reload, which would otherwise read the project from the content
  // folder of the last test.
  engine::Assets::SetRoot(initial.assets);
  engine::Project::Get().Reload();
  engine::SceneFile::ClearCache();

  engine::Screen::SetSize(initial.screenWidth, initial.screenHeight);
  engine::RenderDevice::SetDrawOnlyReadFrames(initial.drawOnlyReadFrames);
  // Written after SetSize, so the saved area stands whatever the size change does to it.
  engine::Screen::safeArea = initial.safeArea;
  engine::Platform::language = initial.language;
  engine::Platform::isAndroid = initial.isAndroid;
  engine::Platform::version = initial.version;
  engine::Time::fixedDeltaTime = initial.fixedDeltaTime;
  engine::Time::maximumDeltaTime = initial.maximumDeltaTime;
  engine::Links::recordOnly = true;  // no test ever opens a page
  engine::Links::Clear();
  // With the same seed before each test, the numbers a test draws do not depend on how many the
  // tests before it used.
  engine::Random::Seed(engine::Random::kFixedSeed);
  {
    using U = engine::UsageReporting;
    U::analyticsInitializeOnStartup = initial.usage.analyticsInitializeOnStartup;
    U::analyticsEnabled = initial.usage.analyticsEnabled;
    U::deviceStatsEnabled = initial.usage.deviceStatsEnabled;
    U::limitUserTracking = initial.usage.limitUserTracking;
    U::performanceReportingEnabled = initial.usage.performanceReportingEnabled;
    U::hasPerformanceReporting = initial.usage.hasPerformanceReporting;
  }

  using zoravel::GlobalVars;
  GlobalVars::ImageName = initial.imageName;
  GlobalVars::ParentalGateIsShown = initial.parentalGateIsShown;
  GlobalVars::BackgroundDraggingEnable = initial.backgroundDraggingEnable;
  GlobalVars::returnToBoatDisabled = initial.returnToBoatDisabled;
  // These three lists, the scene request and the camera controller have no saved copy; they simply
  // go back to empty.
  GlobalVars::onBordersObjects.Clear();
  GlobalVars::draggedObjects.Clear();
  GlobalVars::releasedObjects.Clear();
  zoravel::SceneLoader::nextSceneToLoad.reset();
  zoravel::CameraController::instance = {};
  zoravel::VisibleCollider::overlayEnabled = initial.overlayEnabled;
  // Also a fixed value and not a saved one: the language choice returns to following the device.
  zoravel::LocaliseText::DeviceLocaleSettings::instance().languageCode = zoravel::LocaliseText::LanguageCode::device;
  zoravel::ParentalGateWait::Reset();

  // The hooks return last, so the world reset at the top still runs with those the test left
  // behind. A hook set by a test must therefore stay callable until that reset is over, and may
  // not refer to locals of the test body.
  zoravel::SnapshotHooks::isWaitingOnIsland = initial.isWaitingOnIsland;
  zoravel::SnapshotHooks::removeFromIsland = initial.removeFromIsland;
  zoravel::SnapshotHooks::currentWeather = initial.currentWeather;
  zoravel::SnapshotHooks::setWeather = initial.setWeather;
  zoravel::AnimalStateHooks::isDragging = initial.isDragging;
  zoravel::AnimalStateHooks::isScalingUp = initial.isScalingUp;
  zoravel::WeatherSwitches::setLightning = initial.setLightning;
  zoravel::WeatherSwitches::setPrecipitationNone = initial.setPrecipitationNone;
  zoravel::PictureRegistry::onRegistered = initial.onRegistered;
}

}  // namespace testing_support
