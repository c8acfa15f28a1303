// The main camera is kept between asks: after every change to the world that could move it
// elsewhere (tags, activation, enabling, cameras added and destroyed, scene resets) it is the
// camera a fresh search finds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "support/world_fixture.h"

using engine::Camera;
using engine::Object;

namespace {

// Walks one world through a chain of tag, activation, parenting, destruction and reset changes,
// and checks after each that the camera kept by Camera::main() is the one Camera::FindMain() finds
// by searching. The helpers make cameras and look objects up by name, because the steps hold no
// pointers to each other's objects, some of which are gone by then. The steps run in order in the
// same world, each on the state left by those before it, so inserting or moving one can change
// what later ones have to expect.
class MainCamera : public testing_support::WorldTest {
 protected:
  static Camera* AddCamera(const std::string& name, const std::string& tag, Object* parent = nullptr) {
    Object* o = world().CreateObject(name, parent ? &parent->transform() : nullptr);
    o->tag = tag;
    return o->AddComponent<Camera>();
  }
  // The search takes in inactive objects because steps look up "First" and "Holder" while they are
  // switched off; a null here would be dereferenced by the step.
  static Object* Obj(const std::string& name) { return world().FindIncludingInactive(name); }
  static Camera* Cam(const std::string& name) {
    Object* o = Obj(name);
    return o ? o->GetComponent<Camera>() : nullptr;
  }
};

TEST_F(MainCamera, IsWhatAFreshSearchFindsAfterEveryChange) {
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* expected;  // the name of the main camera's object, or nullptr for none
  };
  // Where several cameras qualify, the expected one is on the object created first, not the oldest
  // camera: the camera put back on "Second" is newer than the one on "Third", and "Second" is
  // still expected.
  const std::vector<Step> steps = {
      {"an empty world", [] {}, nullptr},
      {"a camera without the tag", [] { AddCamera("First", "Untagged"); }, nullptr},
      {"the tag set on it", [] { Obj("First")->tag = "MainCamera"; }, "First"},
      {"a later tagged camera", [] { AddCamera("Second", "MainCamera"); }, "First"},
      {"the first disabled", [] { Cam("First")->SetEnabled(false); }, "Second"},
      {"the first enabled again", [] { Cam("First")->SetEnabled(true); }, "First"},
      {"the first's object inactive", [] { Obj("First")->SetActive(false); }, "Second"},
      {"the first disabled while inactive", [] { Cam("First")->SetEnabled(false); }, "Second"},
      {"its object active again, the camera still disabled", [] { Obj("First")->SetActive(true); }, "Second"},
      {"the first enabled", [] { Cam("First")->SetEnabled(true); }, "First"},
      {"the first's tag taken off", [] { Obj("First")->tag = "Untagged"; }, "Second"},
      {"given back", [] { Obj("First")->tag = "MainCamera"; }, "First"},
      {"the first moved under an inactive parent",
       [] {
         Object* holder = world().CreateObject("Holder");
         holder->SetActive(false);
         Obj("First")->transform().SetParent(&holder->transform(), false);
       },
       "Second"},
      {"the parent active", [] { Obj("Holder")->SetActive(true); }, "First"},
      {"the parent marked destroyed", [] { world().Destroy(Obj("Holder")); }, "Second"},
      {"the frame's end takes it", [] { world().Frame(1.0f / 60.0f); }, "Second"},
      {"a tagged object without a camera", [] { world().CreateObject("Third")->tag = "MainCamera"; }, "Second"},
      {"... given one", [] { Obj("Third")->AddComponent<Camera>(); }, "Second"},
      {"the second's camera destroyed",
       [] {
         world().Destroy(Cam("Second"));
         world().Frame(1.0f / 60.0f);
       },
       "Third"},
      {"a camera made on the second again", [] { Obj("Second")->AddComponent<Camera>(); }, "Second"},
      {"the second destroyed at once", [] { world().DestroyImmediate(Obj("Second")); }, "Third"},
      {"the world reset", [] { world().Reset(); }, nullptr},
      {"a scene's tagged camera", [] { AddCamera("Fourth", "MainCamera"); }, "Fourth"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Camera::main();  // asked before the change, so that the answer is kept across it
    step.change();
    Camera* fresh = Camera::FindMain();
    EXPECT_EQ(Camera::main(), fresh);
    if (step.expected) {
      // ASSERT rather than EXPECT, since the next line reads through the pointer. It also ends the
      // test there, which suits a chain whose later steps build on this one.
      ASSERT_NE(fresh, nullptr);
      EXPECT_EQ(fresh->object().name, step.expected);
    } else {
      EXPECT_EQ(fresh, nullptr);
    }
  }
}

}  // namespace
