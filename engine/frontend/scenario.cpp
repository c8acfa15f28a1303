/*
 * Turns a JSON list of steps into a Scenario and plays it against the running world as finger
 * input, messages, scene loads and screenshots. Parsing checks the form of the whole list first,
 * so a malformed step is reported before anything plays; names of objects and scenes are looked up
 * only during play. For each frame the player runs BeforeFrame, the world's frame and AfterFrame,
 * in that order. Between frames it remembers the next step, the frames left to wait, where the
 * fingers that are down were last put, and the glides still running. A step that cannot be carried
 * out is logged and counted in errors_, and play goes on.
 */
#include "engine/frontend/scenario.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/assets.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/frontend/frame_times.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/screenshot.h"

namespace engine {

namespace {
using Json = nlohmann::json;

bool ReadPoint(const Json& j, Vec2& out, std::string& err) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
    return err = "a point is [x, y] in pixels", false;
  out = {j[0].get<float>(), j[1].get<float>()};
  // Checked after the conversion, because a number that is finite in the JSON can be too large for
  // a float.
  if (!std::isfinite(out.x) || !std::isfinite(out.y)) return err = "a point must be finite", false;
  return true;
}

bool ReadFinger(const Json& j, int& out, std::string& err) {
  if (!j.is_number_integer() || j.get<long long>() < 0 || j.get<long long>() > 1000)
    return err = "a finger is an integer 0..1000", false;
  out = j.get<int>();
  return true;
}

// The name becomes one part of a path (a screenshot's file or a scene), so separators and the dot
// names are refused to keep it in its folder.
bool PlainName(const std::string& n) {
  if (n.empty() || n == "." || n == "..") return false;
  for (char c : n)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

// Refusing unknown keys makes a misspelt one an error instead of a setting that is silently
// ignored.
bool OnlyKeys(const Json& j, std::initializer_list<const char*> keys, std::string& err) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* k : keys) ok = ok || it.key() == k;
    if (!ok) return err = "unexpected key \"" + it.key() + "\"", false;
  }
  return true;
}

// A finger action: down, move, up or cancel.
bool ReadFingerAction(const Json& j, ScenarioAction& a, std::string& err) {
  using K = ScenarioAction::Kind;
  // The first key found decides the kind. A second action key is then refused by OnlyKeys:
  // {"down": 0, "up": 0} fails with unexpected key "up".
  const char* key = j.contains("down") ? "down" : j.contains("move") ? "move" : j.contains("up") ? "up"
                    : j.contains("cancel") ? "cancel" : nullptr;
  if (!key) return err = "expected one of down, move, up, cancel", false;
  std::string k = key;
  a.kind = k == "down" ? K::Down : k == "move" ? K::Move : k == "up" ? K::Up : K::Cancel;
  if (!ReadFinger(j[key], a.finger, err)) return false;
  if (a.kind == K::Cancel) return OnlyKeys(j, {"cancel"}, err);
  if (!OnlyKeys(j, {key, "at", "object", "offset", "to", "frames", "world"}, err)) return false;
  if (j.contains("offset")) {
    if (!j.contains("object")) return err = "\"offset\" goes with \"object\"", false;
    if (j.contains("world")) return err = "give \"offset\" (pixels) or \"world\" (units), not both", false;
    if (!ReadPoint(j["offset"], a.offset, err)) return false;
  }
  if (j.contains("world")) {
    if (!ReadPoint(j["world"], a.world, err)) return false;
    a.hasWorld = true;
  }
  // "world" counts as a place only when it stands alone; beside "object" it is a shift from that
  // object. So "object" with "world" counts 1 and passes, while "at" with "object" counts 2 and is
  // refused.
  int places = int(j.contains("at")) + int(j.contains("object")) + int(j.contains("to")) +
               int(j.contains("world") && !j.contains("object"));
  if (places > 1) return err = "give one of \"at\", \"to\", \"world\" or \"object\"", false;
  if (j.contains("to") || j.contains("frames")) {
    if (a.kind != K::Move) return err = "only a move glides (\"to\" and \"frames\")", false;
    if (!j.contains("frames") || !j["frames"].is_number_integer() || j["frames"].get<long long>() < 1 ||
        j["frames"].get<long long>() > 100000)
      return err = "a glide needs \"frames\" (1 or more)", false;
    a.frames = j["frames"].get<int>();
    // "at" does not count as a glide's target, so a move with "at" and "frames" is refused here.
    if (!j.contains("to") && !j.contains("object") && !j.contains("world"))
      return err = "a glide needs \"to\", \"world\" or \"object\"", false;
  }
  if (a.hasWorld && !j.contains("object")) {
    // A world point alone: nothing more to read.
  } else if (j.contains("at") || j.contains("to")) {
    if (!ReadPoint(j.contains("at") ? j["at"] : j["to"], a.at, err)) return false;
    a.hasPoint = true;
  } else if (j.contains("object")) {
    if (!j["object"].is_string() || j["object"].get<std::string>().empty()) return err = "\"object\" is an object name", false;
    a.object = j["object"].get<std::string>();
  } else if (a.kind != K::Up) {
    // An up may come without a place: Resolve then lifts the finger where it was last put.
    return err = std::string("\"") + key + "\" needs \"at\", \"world\" or \"object\"", false;
  }
  return true;
}
}  // namespace

// All or nothing: the first bad step fills `error` and ends the parse. A step in the result either
// waits (waitFrames > 0) or holds actions, and BeforeFrame relies on that to tell them apart.
std::optional<Scenario> Scenario::Parse(const Json& j, std::string& error) {
  if (!j.is_array()) {
    error = "a scenario is a list of steps";
    return std::nullopt;
  }
  Scenario s;
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& st = j[i];
    std::string err;
    ScenarioStep step;
    auto fail = [&](const std::string& why) {
      error = "step " + std::to_string(i + 1) + " " + st.dump() + ": " + why;
      return std::nullopt;
    };
    if (!st.is_object()) return fail("a step is an object");
    if (st.contains("wait")) {
      if (!OnlyKeys(st, {"wait"}, err)) return fail(err);
      if (!st["wait"].is_number_integer() || st["wait"].get<long long>() < 0 || st["wait"].get<long long>() > 10000000)
        return fail("\"wait\" is a number of frames");
      step.waitFrames = st["wait"].get<int>();
      // A wait of no frames is dropped, since BeforeFrame would take waitFrames == 0 for a step of
      // actions.
      if (step.waitFrames == 0) continue;
    } else if (st.contains("wait_s")) {
      if (!OnlyKeys(st, {"wait_s"}, err)) return fail(err);
      if (!st["wait_s"].is_number() || !(st["wait_s"].get<double>() >= 0) || st["wait_s"].get<double>() > 100000)
        return fail("\"wait_s\" is a number of seconds");
      // Rounds up to whole frames at 60 per second: 0.51 s is 30.6 and waits 31. The small
      // subtraction keeps a product that lands a hair above a whole number from costing an extra
      // frame, so 0.5 s stays 30.
      step.waitFrames = static_cast<int>(std::ceil(st["wait_s"].get<double>() * 60.0 - 1e-6));
      if (step.waitFrames == 0) continue;
    } else if (st.contains("shot") || st.contains("load")) {
      const char* key = st.contains("shot") ? "shot" : "load";
      if (!OnlyKeys(st, {key}, err)) return fail(err);
      if (!st[key].is_string() || !PlainName(st[key].get<std::string>())) return fail(std::string("\"") + key + "\" is a plain name");
      ScenarioAction a;
      a.kind = st.contains("shot") ? ScenarioAction::Kind::Shot : ScenarioAction::Kind::Load;
      a.name = st[key].get<std::string>();
      step.actions.push_back(a);
    } else if (st.contains("message")) {
      if (!OnlyKeys(st, {"message", "object"}, err)) return fail(err);
      if (!st["message"].is_string() || st["message"].get<std::string>().empty()) return fail("\"message\" is a message name");
      if (!st.contains("object") || !st["object"].is_string() || st["object"].get<std::string>().empty())
        return fail("a message goes to an \"object\" by name");
      ScenarioAction a;
      a.kind = ScenarioAction::Kind::Message;
      a.name = st["message"].get<std::string>();
      a.object = st["object"].get<std::string>();
      step.actions.push_back(a);
    } else if (st.contains("resume")) {
      if (!OnlyKeys(st, {"resume"}, err)) return fail(err);
      if (!st["resume"].is_boolean() || !st["resume"].get<bool>()) return fail("\"resume\" is true");
      ScenarioAction a;
      a.kind = ScenarioAction::Kind::Resume;
      step.actions.push_back(a);
    } else if (st.contains("touches")) {
      if (!OnlyKeys(st, {"touches"}, err)) return fail(err);
      if (!st["touches"].is_array() || st["touches"].empty()) return fail("\"touches\" is a list of finger actions");
      // The actions of one list share a step, so they are played in the same frame and in the
      // order given.
      for (const Json& t : st["touches"]) {
        ScenarioAction a;
        // An entry that is not an object never reaches ReadFingerAction and leaves err empty,
        // hence the substitute text.
        if (!t.is_object() || !ReadFingerAction(t, a, err)) return fail("in \"touches\": " + (err.empty() ? "expected an object" : err));
        step.actions.push_back(a);
      }
    } else {
      ScenarioAction a;
      if (!ReadFingerAction(st, a, err)) return fail(err);
      step.actions.push_back(a);
    }
    s.steps.push_back(std::move(step));
  }
  return s;
}

std::optional<Scenario> Scenario::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read scenario " + file.string();
    return std::nullopt;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  std::string why;
  auto j = ParseJsonText(buf.str(), JsonDepth::kScenario, &why);
  if (!j) {
    error = "scenario " + file.string() + " cannot be read: " + why;
    return std::nullopt;
  }
  auto s = Parse(*j, error);
  if (!s) error = "scenario " + file.string() + ": " + error;
  return s;
}

ScenarioPlayer::ScenarioPlayer(Scenario scenario, std::filesystem::path outDir)
    : scenario_(std::move(scenario)), outDir_(std::move(outDir)) {}

// All three must be over: after the last step has been taken, its glide or wait can still be
// running.
bool ScenarioPlayer::done() const { return next_ >= scenario_.steps.size() && glides_.empty() && waitLeft_ == 0; }

// Gives the target on the z = 0 plane: the world point itself, or the object's current position
// shifted by it. With an object at (3, 1) and "world" [2, 0] that is (5, 1).
bool ScenarioPlayer::ResolveWorld(const ScenarioAction& a, Vec3& out) {
  out = {a.world.x, a.world.y, 0};
  if (a.object.empty()) return true;
  Object* o = World::Get().Find(a.object);
  if (!o) {
    Log::Error("scenario: frame ", frame_, ": no active object \"", a.object, "\"; step skipped");
    ++errors_;
    return false;
  }
  Vec3 p = o->transform().position();
  out = {p.x + a.world.x, p.y + a.world.y, 0};
  return true;
}

// Finds the screen point of an action as things stand now. A fixed point wins; with no place at
// all the finger's last position is used; otherwise a world point or object is projected through
// the main camera. On false, `out` is not to be used.
bool ScenarioPlayer::Resolve(const ScenarioAction& a, Vec2& out) {
  if (a.hasPoint) {
    out = a.at;
    return true;
  }
  if (a.object.empty() && !a.hasWorld) {
    auto it = fingers_.find(a.finger);
    if (it == fingers_.end()) return false;
    out = it->second;
    return true;
  }
  Vec3 w;
  if (a.hasWorld) {
    if (!ResolveWorld(a, w)) return false;
  } else {
    Object* o = World::Get().Find(a.object);
    if (!o) {
      Log::Error("scenario: frame ", frame_, ": no active object \"", a.object, "\"; step skipped");
      ++errors_;
      return false;
    }
    w = o->transform().position();
  }
  Camera* cam = Camera::main();
  if (!cam) {
    Log::Error("scenario: frame ", frame_, ": no main camera; step skipped");
    ++errors_;
    return false;
  }
  Vec3 s = cam->WorldToScreenPoint(w);
  // The offset is in pixels and so is added after the projection, whereas "world" is added before
  // it.
  out = Vec2{s.x, s.y} + a.offset;
  return true;
}

// Gives the glide's point after g.done of g.frames frames. Four frames from x = 100 to 200 give
// 125, 150, 175 and 200. A world glide looks up its target and the camera on every call, so it
// follows both as they move; a screen glide keeps the end it was given at its start.
bool ScenarioPlayer::GlidePoint(Glide& g, Vec2& out) {
  const float t = g.done >= g.frames ? 1.0f : float(g.done) / float(g.frames);
  if (!g.inWorld) {
    // The last frame takes the target itself, so rounding cannot leave the finger slightly beside
    // it.
    out = g.done >= g.frames ? g.to : g.from + (g.to - g.from) * t;
    return true;
  }
  Vec3 to;
  Camera* cam = Camera::main();
  if (!cam || !ResolveWorld(g.target, to)) {
    if (!cam) {
      Log::Error("scenario: frame ", frame_, ": no main camera; glide stopped");
      ++errors_;
    }
    return false;
  }
  Vec3 s = cam->WorldToScreenPoint(g.fromWorld + (to - g.fromWorld) * t);
  out = {s.x, s.y};
  return true;
}

void ScenarioPlayer::Play(const ScenarioAction& a) {
  using K = ScenarioAction::Kind;
  Vec2 p;
  switch (a.kind) {
    case K::Down:
      if (!Resolve(a, p)) return;
      Input::FingerDown(a.finger, p);
      fingers_[a.finger] = p;
      Log::Info("scenario: frame ", frame_, ": finger ", a.finger, " down at (", p.x, ", ", p.y, ")");
      break;
    case K::Move: {
      if (!fingers_.count(a.finger)) {
        Log::Error("scenario: frame ", frame_, ": finger ", a.finger, " moves but is not down; step skipped");
        ++errors_;
        return;
      }
      // Done for a world glide too: it makes sure the object and the camera exist before the glide
      // starts, and gives the point for the log.
      if (!Resolve(a, p)) return;
      if (a.frames > 0) {
        Glide g;
        g.from = fingers_[a.finger], g.to = p, g.frames = a.frames;
        if (a.hasWorld) {
          Camera* cam = Camera::main();  // there is one: Resolve found it
          Vec2 f = fingers_[a.finger];
          // The start is also turned into a world point at z = 0, so that GlidePoint interpolates
          // between two points in the same units.
          g.fromWorld = cam->ScreenToWorldPoint({f.x, f.y, 0});
          g.fromWorld.z = 0;
          g.inWorld = true;
          g.target = a;
        }
        // One glide per finger: a second one for the same finger in a "touches" list replaces the
        // first.
        glides_[a.finger] = g;
        Log::Info("scenario: frame ", frame_, ": finger ", a.finger, " glides to (", p.x, ", ", p.y, ") over ", a.frames,
                  " frames");
        break;
      }
      Input::FingerMove(a.finger, p);
      fingers_[a.finger] = p;
      Log::Info("scenario: frame ", frame_, ": finger ", a.finger, " moves to (", p.x, ", ", p.y, ")");
      break;
    }
    case K::Up:
      if (!fingers_.count(a.finger)) {
        Log::Error("scenario: frame ", frame_, ": finger ", a.finger, " lifted but is not down; step skipped");
        ++errors_;
        return;
      }
      if (!Resolve(a, p)) return;
      // The glide goes with the finger; otherwise BeforeFrame would keep sending moves for one
      // that has been lifted.
      glides_.erase(a.finger);
      Input::FingerUp(a.finger, p);
      fingers_.erase(a.finger);
      Log::Info("scenario: frame ", frame_, ": finger ", a.finger, " up at (", p.x, ", ", p.y, ")");
      break;
    case K::Cancel:
      glides_.erase(a.finger);
      Input::FingerCancel(a.finger);
      fingers_.erase(a.finger);
      Log::Info("scenario: frame ", frame_, ": finger ", a.finger, " cancelled");
      break;
    case K::Shot:
      FrameTimes::Mark(a.name);
      // Only noted here, because this frame has not run yet; AfterFrame writes the picture. The
      // mark in the frame times is set even when shots are off.
      if (takeShots_) shots_.push_back(a.name);
      break;
    case K::Resume:
      // As the platform does on coming back: every finger still down ends, then the game hears of it.
      Input::EndAllFingers();
      fingers_.clear();
      glides_.clear();
      Log::Info("scenario: frame ", frame_, ": back from the background");
      World::Get().NotifyApplicationResume();
      break;
    case K::Message: {
      Object* o = World::Get().Find(a.object);
      if (!o) {
        Log::Error("scenario: frame ", frame_, ": no active object \"", a.object, "\"; step skipped");
        ++errors_;
        return;
      }
      Log::Info("scenario: frame ", frame_, ": message \"", a.name, "\" to \"", a.object, "\"");
      // A return of 0 means that nothing took the message, which counts as an error even though
      // the object was found.
      if (o->SendMessage(a.name) == 0) {
        Log::Error("scenario: frame ", frame_, ": nothing on \"", a.object, "\" answers \"", a.name, "\"");
        ++errors_;
      }
      break;
    }
    case K::Load:
      if (!Assets::Exists(Assets::ScenePath(a.name))) {
        Log::Error("scenario: frame ", frame_, ": no scene \"", a.name, "\"; step skipped");
        ++errors_;
        return;
      }
      Log::Info("scenario: frame ", frame_, ": load scene \"", a.name, "\"");
      World::Get().LoadScene(a.name);
      break;
  }
}

// Advances running glides by one frame, then counts down a wait, and starts new steps only when
// neither holds them back. Returns false, having done nothing, once the scenario is done. Call it
// before the world's frame, so that the game sees the input in that same frame.
bool ScenarioPlayer::BeforeFrame() {
  if (done()) return false;
  bool glideEnded = false;
  for (auto it = glides_.begin(); it != glides_.end();) {
    Glide& g = it->second;
    ++g.done;
    Vec2 p;
    if (!GlidePoint(g, p)) {
      // erase gives the next iterator, so the loop must not step forward again. The finger stays
      // down at its last point.
      it = glides_.erase(it);
      glideEnded = true;
      continue;
    }
    Input::FingerMove(it->first, p);
    fingers_[it->first] = p;
    if (g.done >= g.frames) {
      it = glides_.erase(it);
      glideEnded = true;
    } else {
      ++it;
    }
  }
  if (waitLeft_ > 0) {
    --waitLeft_;
    return true;
  }
  // The frame in which a glide ends still belongs to it, so the next step starts one frame later.
  if (!glides_.empty() || glideEnded) return true;
  // Steps of actions follow one another within this frame until a wait or a glide stops the loop.
  while (next_ < scenario_.steps.size()) {
    const ScenarioStep& step = scenario_.steps[next_++];
    if (step.waitFrames > 0) {
      // This frame is the wait's first. After a down in frame 10, "wait": 3 leaves 2, frames 11
      // and 12 count that to 0, and the next step plays in frame 13.
      waitLeft_ = step.waitFrames - 1;
      break;
    }
    for (const ScenarioAction& a : step.actions) Play(a);
    if (!glides_.empty()) {
      // The glide's first frame is this one.
      for (auto& [id, g] : glides_) {
        if (g.done > 0) continue;
        ++g.done;
        Vec2 p;
        if (!GlidePoint(g, p)) {
          // Only marked as over here, since erasing inside this range-based loop would invalidate
          // its iterator; the loop below removes it.
          g.done = g.frames;  // its target is gone: it ends here
          continue;
        }
        Input::FingerMove(id, p);
        fingers_[id] = p;
      }
      for (auto it = glides_.begin(); it != glides_.end();)
        it = it->second.done >= it->second.frames ? glides_.erase(it) : std::next(it);
      // Steps after a glide wait until it is over (a one-frame glide: until the next frame).
      if (glides_.empty()) waitLeft_ = 0;
      break;
    }
  }
  return true;
}

// Writes the shots asked for in BeforeFrame, now that the frame has run, and then moves the frame
// counter on. The counter goes up last so that the log lines name the frame just played.
void ScenarioPlayer::AfterFrame() {
  for (const std::string& name : shots_) {
    if (!Screenshots::writePng) {
      // Running without a renderer is allowed: it warns once and is not counted as an error.
      if (!warnedNoWriter_) Log::Warn("scenario: no renderer installed, screenshots are skipped");
      warnedNoWriter_ = true;
      continue;
    }
    std::filesystem::path dir = outDir_.empty() ? std::filesystem::path(".") : outDir_;
    std::error_code ec;
    // With an error code the call reports a failure there instead of throwing; the result of the
    // write below decides whether the shot failed.
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path file = dir / (name + ".png");
    if (Screenshots::writePng(file)) Log::Info("scenario: frame ", frame_, ": screenshot ", file.string());
    else {
      Log::Error("scenario: frame ", frame_, ": could not write ", file.string());
      ++errors_;
    }
  }
  shots_.clear();
  ++frame_;
}

// Plays the scenario to its end, then extraFrames more with no scenario input, and returns the
// number of frames run in both parts. The time step is fixed at 1/60 s whatever the real speed,
// matching the rate used to turn "wait_s" into frames.
int ScenarioPlayer::Run(int extraFrames) {
  const float dt = 1.0f / 60.0f;
  int n = 0;
  while (!done()) {
    BeforeFrame();
    {
      // The inner block ends the scope right after the world's frame, so that neither playing the
      // steps nor writing screenshots is timed.
      FrameTimes::Scope timed;
      World::Get().Frame(dt);
    }
    AfterFrame();
    ++n;
  }
  for (int i = 0; i < extraFrames; ++i) {
    {
      FrameTimes::Scope timed;
      World::Get().Frame(dt);
    }
    // AfterFrame is not called here, as no shots can be pending, so the frame counter is moved on
    // by hand.
    ++frame_;
    ++n;
  }
  return n;
}

}  // namespace engine
