// A loading screen: loads SceneLoader::nextSceneToLoad in the background and shows its progress.
#pragma once

#include <memory>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/ui/slider.h"

namespace zoravel {

class AsyncSceneLoading : public engine::Component {
 public:
  engine::Handle<engine::Slider> loadingBar;
  std::shared_ptr<engine::AsyncOperation> async;

  void Start() override;

 private:
  engine::Routine LoadNewScene();
};

}  // namespace zoravel
