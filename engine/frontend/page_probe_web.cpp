// What the page (and its browser test) may ask the game: the scene playing, where a named object is
// on the canvas, so that a finger can be put on it whatever the screen's size, and the frames' times.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/frontend/frame_times.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"

namespace {
std::string g_answer;
}

// JSON: {"scene", "found", and for a found object "x", "y" (fractions of the canvas from its top
// left) of the object moved by (dx, dy) world units, and its world position "wx", "wy"}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zoravel_probe(const char* name, float dx, float dy) {
  using namespace engine;
  std::string scene = World::Get().activeSceneName();
  g_answer = "{\"scene\":\"" + scene + "\",\"found\":";
  Object* o = name && *name ? World::Get().Find(name) : nullptr;
  Camera* cam = Camera::main();
  if (!o || !cam || !Screen::HasArea()) {
    g_answer += "false}";
    return g_answer.c_str();
  }
  Vec3 p = o->transform().position();
  Vec3 s = cam->WorldToScreenPoint({p.x + dx, p.y + dy, p.z});
  char buf[160];
  std::snprintf(buf, sizeof buf, "true,\"x\":%.5f,\"y\":%.5f,\"wx\":%.4f,\"wy\":%.4f}", s.x / static_cast<float>(Screen::width),
                1.0f - s.y / static_cast<float>(Screen::height), p.x, p.y);
  g_answer += buf;
  return g_answer.c_str();
}

// The frame times kept since the start (engine/frontend/frame_times.h; the page's address asks for
// them with "?frame-times"), as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zoravel_frame_times() {
  g_answer = engine::FrameTimes::ToJson();
  return g_answer.c_str();
}
