// A finger on the interface: a tap on a button by its object path, and waiting for a scene change.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"

namespace testing_support {

// A tap (down, two frames, up) in the middle of the button at `path`, with a finger of its own.
inline void PressButton(const std::string& path) {
  engine::Object* o = engine::World::Get().Find(path);
  ASSERT_NE(o, nullptr) << path;
  const engine::Vec2 at = o->GetComponent<engine::RectTransform>()->ScreenPosition();
  engine::Input::FingerDown(7, at);
  for (int i = 0; i < 2; ++i) engine::World::Get().Frame(1.0f / 60.0f);
  engine::Input::FingerUp(7, at);
  engine::World::Get().Frame(1.0f / 60.0f);
}

// Frames until `name` is the active scene, five seconds at most.
inline void FramesUntilScene(const std::string& name) {
  for (int i = 0; i < 300 && engine::World::Get().activeSceneName() != name; ++i) engine::World::Get().Frame(1.0f / 60.0f);
  ASSERT_EQ(engine::World::Get().activeSceneName(), name);
}

}  // namespace testing_support
