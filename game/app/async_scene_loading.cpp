#include "game/app/async_scene_loading.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/app/scene_loader.h"

namespace zoravel {

ZV_COMPONENT(AsyncSceneLoading) { t.field("loadingBar", &AsyncSceneLoading::loadingBar); }

void AsyncSceneLoading::Start() {
  // Nothing names a scene to load: the screen then just waits instead of asking for "nothing".
  if (!SceneLoader::nextSceneToLoad || SceneLoader::nextSceneToLoad->empty()) {
    engine::Log::Warn("AsyncSceneLoading: no scene to load");
    return;
  }
  StartRoutine(LoadNewScene());
}

engine::Routine AsyncSceneLoading::LoadNewScene() {
  async = engine::World::Get().LoadSceneAsync(*SceneLoader::nextSceneToLoad);
  while (!async->isDone) {
    if (auto* bar = loadingBar.get()) bar->SetValue(async->progress);
    co_await engine::NextFrame{};
  }
}

}  // namespace zoravel
