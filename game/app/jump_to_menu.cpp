#include "game/app/jump_to_menu.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/services/usage_reporting.h"
#include "game/app/scene_list.h"

namespace zoravel {

ZV_COMPONENT(JumpToMenu) { t.method("Jump", &JumpToMenu::Jump); }

namespace {
const bool registered = (engine::StartupHooks::Add(&JumpToMenu::PreInitialLoadScene), true);
}

void JumpToMenu::PreInitialLoadScene() {
  using engine::UsageReporting;
  UsageReporting::SetAnalyticsInitializeOnStartup(false);
  UsageReporting::SetAnalyticsEnabled(false);
  UsageReporting::SetDeviceStatsEnabled(false);
  UsageReporting::SetLimitUserTracking(true);
  try {
    UsageReporting::SetPerformanceReportingEnabled(false);
  } catch (const engine::MissingOperation&) {
    // This platform build has no performance reporting to switch off.
  }
}

void JumpToMenu::Start() { Invoke("Jump", 0.1f); }

// The first switch goes straight to the engine: no transition, no fade.
void JumpToMenu::Jump() { engine::World::Get().LoadScene(SceneList::mainMenu); }

}  // namespace zoravel
