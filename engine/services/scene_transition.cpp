/*
 * Keeps a current transition that is never null: it starts as the plain one, which hands the name
 * straight to the world, and Set(nullptr) returns to it.
 */
#include "engine/services/scene_transition.h"

#include "engine/core/world.h"

namespace engine {

namespace {
class PlainTransition : public SceneTransition {
 public:
  void LoadScene(const std::string& sceneName) override { World::Get().LoadScene(sceneName); }
};
PlainTransition g_plain;
SceneTransition* g_current = &g_plain;
}  // namespace

SceneTransition& SceneTransition::Get() { return *g_current; }
void SceneTransition::Set(SceneTransition* transition) { g_current = transition ? transition : &g_plain; }

}  // namespace engine
