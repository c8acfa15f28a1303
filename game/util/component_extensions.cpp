/*
 * Defers actions through a routine started on the component, and draws debug lines given in local
 * space.
 */
#include "game/util/component_extensions.h"

#include "engine/core/routine.h"
#include "engine/render/debug_lines.h"

namespace zoravel {

namespace {
// Taken by value: the coroutine's frame must own the action after ExecAfter has returned.
engine::Routine After(float seconds, std::function<void()> action) {
  co_await engine::WaitSeconds{seconds};
  action();
}
}  // namespace

void ComponentExtensions::ExecAfter(engine::Component& component, float seconds, std::function<void()> action) {
  component.StartRoutine(After(seconds, std::move(action)));
}

void OverlayUtil::DrawLocalLine(const engine::Transform& t, engine::Vec3 p1, engine::Vec3 p2) {
  engine::DebugLines::Add(t.TransformPoint(p1), t.TransformPoint(p2));
}

}  // namespace zoravel
