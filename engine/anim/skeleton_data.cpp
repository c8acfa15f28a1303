/*
 * Reads skeleton files into SkeletonData and evaluates the keyframes in them. Load turns a path
 * into text, Parse runs a Reader over it, and only data that was accepted as a whole enters the
 * cache that later loads share. The Reader works in order of dependency (bones, slots, draw order,
 * events, mixes, animations) and turns names into indices as it goes, so a section can refer only
 * to what was read before it. It also sorts keys by time, which both Evaluate methods rely on.
 * ValueTimeline::Evaluate finds the keys around a time and Curve::Apply shapes the blend between
 * them.
 */
#include "engine/anim/skeleton_data.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/anim/affine.h"
#include "engine/core/assets.h"
#include "engine/core/field_codec.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"

namespace engine {

// ---- curves and timelines ----

float Curve::Apply(float t) const {
  // A share of 0 holds the earlier key's value. The jump comes when t reaches the next key,
  // because Evaluate then takes that one as its starting key.
  if (type == CurveType::Stepped) return 0;
  // Written as !(t > 0) so that a NaN also ends up as 0. A Bézier is past this line only with t
  // above 0.
  if (type == CurveType::Linear || !(t > 0)) return t > 0 ? std::min(t, 1.0f) : 0.0f;
  if (t >= 1) return 1;
  // Solve x(s) = t on the Bézier's x (Newton's method, bisection if it stalls), then read y(s).
  // x is monotonic since the control points' x lie in [0, 1].
  auto bez = [](float p1, float p2, float s) {
    // The end points are fixed at 0 and 1, so only the two inner control values are passed. With
    // 1/3 and 2/3 the sum reduces to s itself, a straight line.
    float u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
  };
  // The derivative of bez with respect to s, needed for the Newton step.
  auto slope = [](float p1, float p2, float s) {
    float u = 1 - s;
    return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
  };
  // On a straight curve s equals t, so t is a close first guess for gentle ones.
  float s = t;
  bool solved = false;
  for (int i = 0; i < 6; ++i) {
    float err = bez(cx1, cx2, s) - t;
    if (std::fabs(err) < 1e-6f) {
      solved = true;
      break;
    }
    float d = slope(cx1, cx2, s);
    // Dividing by a slope this small would throw s far away. It happens near the start when cx1 is
    // 0, for instance, and bisection takes over.
    if (std::fabs(d) < 1e-6f) break;
    s -= err / d;
    // Outside [0, 1] the polynomial is no longer the curve between the keys, so the step is given
    // up rather than clamped.
    if (s < 0 || s > 1) break;
  }
  if (!solved) {
    // Starts again from the full range instead of from Newton's last s, which may lie outside it.
    // Since x rises with s, the half that holds t is known from one comparison, and 32 halvings go
    // below float precision near 1.
    float lo = 0, hi = 1;
    for (int i = 0; i < 32; ++i) {
      s = (lo + hi) / 2;
      float x = bez(cx1, cx2, s);
      if (std::fabs(x - t) < 1e-6f) break;
      if (x < t) lo = s;
      else hi = s;
    }
  }
  // y is not limited to [0, 1]: control points above 1 or below 0 make the value overshoot its
  // keys.
  return bez(cy1, cy2, s);
}

// Writes all four channels whatever the kind, so `out` needs room for four. An empty timeline
// leaves `out` as the caller set it. Before the first key and after the last, the nearest key's
// value holds.
void ValueTimeline::Evaluate(float t, float out[4]) const {
  if (keys.empty()) return;
  // The last key at or before t.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
  if (it == keys.begin()) {
    for (int i = 0; i < 4; ++i) out[i] = keys.front().v[i];
    return;
  }
  // Here a.time <= t < b.time. Of several keys at the same time, the last one in the list is `a`,
  // so that one wins once its time is reached.
  const Keyframe& a = *(it - 1);
  if (it == keys.end()) {
    for (int i = 0; i < 4; ++i) out[i] = a.v[i];
    return;
  }
  const Keyframe& b = *it;
  float span = b.time - a.time;
  float share = span > 0 ? a.curve.Apply((t - a.time) / span) : 1.0f;
  // Keys of 10 at 1 s and 30 at 3 s give, at 2 s with a linear curve, a share of 0.5 and so 20.
  // Angles are blended as plain numbers: 0 to 720 passes through 360 halfway.
  for (int i = 0; i < 4; ++i) out[i] = a.v[i] + (b.v[i] - a.v[i]) * share;
}

int AttachmentTimeline::Evaluate(float t) const {
  // -2 means that no key has been reached yet. It must stay distinct from -1, which is a key that
  // shows no picture.
  int result = -2;
  for (const auto& [time, index] : keys) {
    // Stopping at the first later key is right only because the reader sorted the keys. A key
    // exactly at t already counts.
    if (time > t) break;
    result = index;
  }
  return result;
}

// The index is what SlotPose::attachment and the attachment keys store; -1 stands for no such
// name, and also for no picture.
int SlotData::FindAttachment(const std::string& n) const {
  for (size_t i = 0; i < attachments.size(); ++i)
    if (attachments[i].name == n) return static_cast<int>(i);
  return -1;
}

// A linear search by exact name. The reader also uses it on a half-filled list, where -1 means not
// read so far.
int SkeletonData::FindBone(const std::string& name) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == name) return static_cast<int>(i);
  return -1;
}

int SkeletonData::FindSlot(const std::string& name) const {
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].name == name) return static_cast<int>(i);
  return -1;
}

// The pointer leads into `animations`, so it lives no longer than this data.
const AnimationData* SkeletonData::FindAnimation(const std::string& name) const {
  for (const auto& a : animations)
    if (a.name == name) return &a;
  return nullptr;
}

float SkeletonData::Mix(const std::string& from, const std::string& to) const {
  // The pair is ordered: a time set for walk to run says nothing about run to walk, which then
  // gets defaultMix.
  auto it = mixes.find({from, to});
  return it != mixes.end() ? it->second : defaultMix;
}

// ---- reading ----

namespace {

// Each method returns false once something is wrong, and callers pass that straight up, so reading
// stops at the first fault. What was filled in by then is incomplete and Parse throws it away.
struct Reader {
  std::string error;

  // Keeps the first message and returns false, so that a check can report and leave in one
  // statement.
  bool Fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = where + ": " + what;
    return false;
  }

  bool Number(const Json& j, const char* key, float& out, const std::string& where) {
    // A missing key leaves `out` alone, so the value it held before the call serves as the
    // default. A null is not treated as missing here, unlike in Text.
    if (!j.contains(key)) return true;
    const Json& v = j[key];
    if (!v.is_number()) return Fail(where, std::string("\"") + key + "\" must be a number");
    float f = v.get<float>();
    // Checked after the conversion to float, since a number that fits a double, such as 1e39, is
    // beyond what a float can hold.
    if (!std::isfinite(f)) return Fail(where, std::string("\"") + key + "\" is not finite");
    out = f;
    return true;
  }

  bool Text(const Json& j, const char* key, std::string& out, const std::string& where, bool required) {
    // Null counts as missing. An optional text then keeps what `out` held, which event keys use to
    // inherit their string. An empty string passes even when required.
    if (!j.contains(key) || j[key].is_null()) {
      if (required) return Fail(where, std::string("\"") + key + "\" is missing");
      return true;
    }
    if (!j[key].is_string()) return Fail(where, std::string("\"") + key + "\" must be a string");
    out = j[key].get<std::string>();
    return true;
  }

  bool ReadCurve(const Json& k, Curve& c, const std::string& where) {
    // Without a curve the key keeps the type that Curve starts with. The curve belongs to the
    // stretch from this key to the next.
    if (!k.contains("curve")) return true;
    const Json& v = k["curve"];
    if (v.is_string()) {
      std::string s = v.get<std::string>();
      if (s == "linear") c.type = CurveType::Linear;
      else if (s == "stepped") c.type = CurveType::Stepped;
      else return Fail(where, "unknown curve \"" + s + "\"");
      return true;
    }
    if (v.is_array() && v.size() == 4) {
      float p[4];
      for (int i = 0; i < 4; ++i) {
        if (!v[i].is_number()) return Fail(where, "a curve is four numbers");
        p[i] = v[i].get<float>();
        if (!std::isfinite(p[i])) return Fail(where, "a curve is four finite numbers");
      }
      c.type = CurveType::Bezier;
      // Only the x values are clamped. Curve::Apply needs x to rise steadily to find a single s
      // for a time, while y may go beyond the range for overshoot.
      c.cx1 = std::clamp(p[0], 0.0f, 1.0f);
      c.cy1 = p[1];
      c.cx2 = std::clamp(p[2], 0.0f, 1.0f);
      c.cy2 = p[3];
      return true;
    }
    return Fail(where, "\"curve\" must be \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2]");
  }

  // Appends the keys of one timeline to `tl` and leaves them sorted. The target is set by the
  // caller, as the same reading serves bones and slots.
  bool ReadKeys(const Json& list, TimelineKind kind, ValueTimeline& tl, const std::string& where) {
    if (!list.is_array()) return Fail(where, "a timeline is a list of keys");
    tl.kind = kind;
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& k = list[i];
      std::string w = where + "[" + std::to_string(i) + "]";
      if (!k.is_object()) return Fail(w, "a key is an object");
      Keyframe key;
      if (!Number(k, "time", key.time, w)) return false;
      if (key.time < 0) return Fail(w, "a key's time cannot be negative");
      switch (kind) {
        case TimelineKind::Rotate:
          if (!Number(k, "angle", key.v[0], w)) return false;
          break;
        case TimelineKind::Translate:
          if (!Number(k, "x", key.v[0], w) || !Number(k, "y", key.v[1], w)) return false;
          break;
        case TimelineKind::Scale:
          // A scale key that gives only x leaves y at 1. The default must be set before Number,
          // which does not write absent values.
          key.v[0] = key.v[1] = 1;
          if (!Number(k, "x", key.v[0], w) || !Number(k, "y", key.v[1], w)) return false;
          break;
        case TimelineKind::Color: {
          Color c;
          std::string err;
          if (k.contains("color") && !ReadColor(k["color"], c, err)) return Fail(w, err);
          // The four channels go into v in the order r, g, b, a, so colours are blended channel by
          // channel like other values.
          key.v[0] = c.r, key.v[1] = c.g, key.v[2] = c.b, key.v[3] = c.a;
          break;
        }
      }
      if (!ReadCurve(k, key.curve, w)) return false;
      tl.keys.push_back(key);
    }
    // The file may list keys in any order, but the search in Evaluate needs them by time. A stable
    // sort keeps file order among equal times, which makes the later entry win.
    std::stable_sort(tl.keys.begin(), tl.keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    return true;
  }

  // Needs the bones, slots with their attachments, and events already in `sd`, as it resolves
  // every name to an index. A name that is not found fails the whole file.
  bool ReadAnimation(const Json& j, SkeletonData& sd, AnimationData& anim, const std::string& where) {
    if (!j.is_object()) return Fail(where, "an animation is an object");
    // The latest key time over all timelines and events. It becomes the duration unless the file
    // gives one.
    float last = 0;
    if (j.contains("bones")) {
      if (!j["bones"].is_object()) return Fail(where, "\"bones\" must map bone names to timelines");
      for (auto& [boneName, timelines] : j["bones"].items()) {
        std::string w = where + "/bones/" + boneName;
        int bone = sd.FindBone(boneName);
        if (bone < 0) return Fail(w, "no such bone");
        if (!timelines.is_object()) return Fail(w, "timelines must be an object");
        for (auto& [kindName, keys] : timelines.items()) {
          TimelineKind kind;
          if (kindName == "rotate") kind = TimelineKind::Rotate;
          else if (kindName == "translate") kind = TimelineKind::Translate;
          else if (kindName == "scale") kind = TimelineKind::Scale;
          else return Fail(w, "unknown timeline \"" + kindName + "\"");
          ValueTimeline tl;
          tl.target = bone;
          if (!ReadKeys(keys, kind, tl, w + "/" + kindName)) return false;
          // back() is the latest key because ReadKeys has sorted them. An empty list is allowed
          // and would make back() invalid, hence the check.
          if (!tl.keys.empty()) last = std::max(last, tl.keys.back().time);
          anim.values.push_back(std::move(tl));
        }
      }
    }
    if (j.contains("slots")) {
      if (!j["slots"].is_object()) return Fail(where, "\"slots\" must map slot names to timelines");
      for (auto& [slotName, timelines] : j["slots"].items()) {
        std::string w = where + "/slots/" + slotName;
        int slot = sd.FindSlot(slotName);
        if (slot < 0) return Fail(w, "no such slot");
        if (!timelines.is_object()) return Fail(w, "timelines must be an object");
        for (auto& [kindName, keys] : timelines.items()) {
          if (kindName == "color") {
            ValueTimeline tl;
            tl.target = slot;
            if (!ReadKeys(keys, TimelineKind::Color, tl, w + "/color")) return false;
            if (!tl.keys.empty()) last = std::max(last, tl.keys.back().time);
            anim.values.push_back(std::move(tl));
          } else if (kindName == "attachment") {
            if (!keys.is_array()) return Fail(w, "an attachment timeline is a list of keys");
            AttachmentTimeline tl;
            tl.slot = slot;
            for (size_t i = 0; i < keys.size(); ++i) {
              std::string kw = w + "/attachment[" + std::to_string(i) + "]";
              const Json& k = keys[i];
              if (!k.is_object()) return Fail(kw, "a key is an object");
              float time = 0;
              std::string name;
              if (!Number(k, "time", time, kw) || !Text(k, "name", name, kw, false)) return false;
              if (time < 0) return Fail(kw, "a key's time cannot be negative");
              // A key with no name, a null one or an empty one keeps -1, which hides the slot's
              // picture from that time on.
              int index = -1;
              if (!name.empty()) {
                index = sd.slots[static_cast<size_t>(slot)].FindAttachment(name);
                if (index < 0) return Fail(kw, "the slot has no attachment \"" + name + "\"");
              }
              // The index is looked up in this slot's own attachments, so it must not be used with
              // another slot.
              tl.keys.emplace_back(time, index);
              last = std::max(last, time);
            }
            std::stable_sort(tl.keys.begin(), tl.keys.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            anim.attachments.push_back(std::move(tl));
          } else {
            return Fail(w, "unknown timeline \"" + kindName + "\"");
          }
        }
      }
    }
    if (j.contains("events")) {
      if (!j["events"].is_array()) return Fail(where, "\"events\" must be a list");
      for (size_t i = 0; i < j["events"].size(); ++i) {
        const Json& e = j["events"][i];
        std::string w = where + "/events[" + std::to_string(i) + "]";
        if (!e.is_object()) return Fail(w, "an event key is an object");
        EventKey key;
        std::string name;
        if (!Number(e, "time", key.time, w) || !Text(e, "name", name, w, true)) return false;
        if (key.time < 0) return Fail(w, "a key's time cannot be negative");
        key.event = -1;
        for (size_t k = 0; k < sd.events.size(); ++k)
          if (sd.events[k].name == name) key.event = static_cast<int>(k);
        if (key.event < 0) return Fail(w, "no event \"" + name + "\" in \"events\"");
        // Starts with the string of the event's definition, which the key's own "string" then
        // replaces if present. An explicit empty string clears it, while null keeps the inherited
        // one.
        key.string = sd.events[static_cast<size_t>(key.event)].string;
        if (!Text(e, "string", key.string, w, false)) return false;
        last = std::max(last, key.time);
        anim.events.push_back(std::move(key));
      }
      // Events at the same time stay in file order.
      std::stable_sort(anim.events.begin(), anim.events.end(),
                       [](const EventKey& a, const EventKey& b) { return a.time < b.time; });
    }
    anim.duration = last;
    // A given duration wins even over later keys. With the last key at 1.5 s, "duration": 2 makes
    // the animation last half a second longer.
    if (!Number(j, "duration", anim.duration, where)) return false;
    if (anim.duration < 0) return Fail(where, "\"duration\" cannot be negative");
    return true;
  }

  // The order of the sections is fixed by what they look up, whatever their order in the file.
  // Only "bones" is required.
  bool Read(const Json& root, SkeletonData& sd) {
    if (!root.is_object()) return Fail("file", "the skeleton must be a JSON object");
    // Bones.
    if (!root.contains("bones") || !root["bones"].is_array() || root["bones"].empty())
      return Fail("bones", "a skeleton needs a list of bones");
    for (size_t i = 0; i < root["bones"].size(); ++i) {
      const Json& b = root["bones"][i];
      std::string w = "bones[" + std::to_string(i) + "]";
      if (!b.is_object()) return Fail(w, "a bone is an object");
      BoneData bone;
      std::string parent;
      if (!Text(b, "name", bone.name, w, true) || !Text(b, "parent", parent, w, false)) return false;
      if (bone.name.empty()) return Fail(w, "a bone needs a name");
      // Names are the only way the rest of the file refers to a bone, so a second one could never
      // be reached.
      if (sd.FindBone(bone.name) >= 0) return Fail(w, "two bones named \"" + bone.name + "\"");
      if (!parent.empty()) {
        // The bone itself is not in the list yet, so it cannot be its own parent, and cycles
        // cannot arise. World transforms can therefore be computed in one forward pass. Without a
        // parent name, bone.parent keeps its default.
        bone.parent = sd.FindBone(parent);
        if (bone.parent < 0) return Fail(w, "parent \"" + parent + "\" is not listed before this bone");
      }
      if (!Number(b, "x", bone.x, w) || !Number(b, "y", bone.y, w) || !Number(b, "rotation", bone.rotation, w) ||
          !Number(b, "scaleX", bone.scaleX, w) || !Number(b, "scaleY", bone.scaleY, w) ||
          !Number(b, "length", bone.length, w))
        return false;
      sd.bones.push_back(std::move(bone));
    }
    // Slots and their attachments.
    if (root.contains("slots")) {
      if (!root["slots"].is_array()) return Fail("slots", "must be a list");
      for (size_t i = 0; i < root["slots"].size(); ++i) {
        const Json& s = root["slots"][i];
        std::string w = "slots[" + std::to_string(i) + "]";
        if (!s.is_object()) return Fail(w, "a slot is an object");
        SlotData slot;
        std::string bone, attachment;
        if (!Text(s, "name", slot.name, w, true) || !Text(s, "bone", bone, w, true) ||
            !Text(s, "attachment", attachment, w, false))
          return false;
        if (sd.FindSlot(slot.name) >= 0) return Fail(w, "two slots named \"" + slot.name + "\"");
        slot.bone = sd.FindBone(bone);
        if (slot.bone < 0) return Fail(w, "no bone \"" + bone + "\"");
        if (s.contains("color")) {
          std::string err;
          if (!ReadColor(s["color"], slot.color, err)) return Fail(w, err);
        }
        if (s.contains("attachments")) {
          if (!s["attachments"].is_object()) return Fail(w, "\"attachments\" must map names to images");
          for (auto& [name, a] : s["attachments"].items()) {
            std::string aw = w + "/" + name;
            if (!a.is_object()) return Fail(aw, "an attachment is an object");
            AttachmentData att;
            att.name = name;
            if (!Text(a, "image", att.image, aw, true) || !Number(a, "x", att.x, aw) || !Number(a, "y", att.y, aw) ||
                !Number(a, "rotation", att.rotation, aw) || !Number(a, "width", att.width, aw) ||
                !Number(a, "height", att.height, aw) || !Number(a, "pivotX", att.pivotX, aw) ||
                !Number(a, "pivotY", att.pivotY, aw))
              return false;
            // Zero is accepted. A negative size would turn the rectangle over and swap the corners
            // that are named lower and upper.
            if (att.width < 0 || att.height < 0) return Fail(aw, "sizes cannot be negative");
            slot.attachments.push_back(std::move(att));
          }
        }
        // Must follow the reading of the attachments, since the setup picture is stored as an
        // index into them.
        if (!attachment.empty()) {
          slot.attachment = slot.FindAttachment(attachment);
          if (slot.attachment < 0) return Fail(w, "no attachment \"" + attachment + "\" in this slot");
        }
        sd.slots.push_back(std::move(slot));
      }
    }
    // Draw order.
    std::vector<bool> placed(sd.slots.size(), false);
    if (root.contains("drawOrder")) {
      if (!root["drawOrder"].is_array()) return Fail("drawOrder", "must be a list of slot names");
      for (const Json& n : root["drawOrder"]) {
        if (!n.is_string()) return Fail("drawOrder", "must be a list of slot names");
        int s = sd.FindSlot(n.get<std::string>());
        if (s < 0) return Fail("drawOrder", "no slot \"" + n.get<std::string>() + "\"");
        if (placed[static_cast<size_t>(s)]) return Fail("drawOrder", "slot \"" + n.get<std::string>() + "\" twice");
        placed[static_cast<size_t>(s)] = true;
        sd.drawOrder.push_back(s);
      }
    }
    // Slots that the list leaves out follow in file order, in front of the listed ones. Slots a,
    // b, c with a drawOrder of just c give c, a, b. Every slot thus appears exactly once, and
    // without a list the file order stands.
    for (size_t s = 0; s < sd.slots.size(); ++s)
      if (!placed[s]) sd.drawOrder.push_back(static_cast<int>(s));
    // Events.
    if (root.contains("events")) {
      if (!root["events"].is_object()) return Fail("events", "must map event names to their data");
      for (auto& [name, e] : root["events"].items()) {
        EventData ev;
        ev.name = name;
        // Null is allowed for an event that carries no string of its own.
        if (!e.is_object() && !e.is_null()) return Fail("events/" + name, "an event is an object");
        if (e.is_object() && !Text(e, "string", ev.string, "events/" + name, false)) return false;
        sd.events.push_back(std::move(ev));
      }
    }
    // Mixing.
    if (root.contains("mix")) {
      const Json& m = root["mix"];
      if (!m.is_object()) return Fail("mix", "must be an object");
      if (!Number(m, "default", sd.defaultMix, "mix")) return false;
      // Negative mix times are raised to 0 rather than refused, for the default and for pairs
      // alike.
      sd.defaultMix = std::max(sd.defaultMix, 0.0f);
      if (m.contains("pairs")) {
        if (!m["pairs"].is_array()) return Fail("mix", "\"pairs\" must be a list");
        for (const Json& p : m["pairs"]) {
          std::string from, to;
          float d = 0;
          if (!p.is_object()) return Fail("mix/pairs", "a pair is an object");
          if (!Text(p, "from", from, "mix/pairs", true) || !Text(p, "to", to, "mix/pairs", true) ||
              !Number(p, "duration", d, "mix/pairs"))
            return false;
          // A pair listed twice takes the later duration. The animation names are not checked, as
          // the animations are read further down.
          sd.mixes[{from, to}] = std::max(d, 0.0f);
        }
      }
    }
    // Animations.
    if (root.contains("animations")) {
      if (!root["animations"].is_object()) return Fail("animations", "must map names to animations");
      // Each animation is built on the side and moved in once it has been read without error.
      for (auto& [name, a] : root["animations"].items()) {
        AnimationData anim;
        anim.name = name;
        if (!ReadAnimation(a, sd, anim, "animations/" + name)) return false;
        sd.animations.push_back(std::move(anim));
      }
    }
    // Reference height.
    if (root.contains("skeleton")) {
      if (!root["skeleton"].is_object()) return Fail("skeleton", "must be an object");
      if (!Number(root["skeleton"], "height", sd.height, "skeleton")) return false;
    }
    // A height that is zero, negative or not given is replaced by the measured one. This needs the
    // bones and slots, which are complete by now.
    if (!(sd.height > 0)) sd.height = SetupHeight(sd);
    return true;
  }

  // Measures the setup pose from its lowest to its highest picture corner. It chains bones and
  // places pictures as Skeleton does, but without a placement and directly from the data.
  static float SetupHeight(const SkeletonData& sd) {
    std::vector<Affine2D> world(sd.bones.size());
    for (size_t i = 0; i < sd.bones.size(); ++i) {
      const BoneData& b = sd.bones[i];
      Affine2D local = Affine2D::FromTRS(b.x, b.y, b.rotation, b.scaleX, b.scaleY);
      world[i] = b.parent >= 0 ? world[static_cast<size_t>(b.parent)] * local : local;
    }
    float lo = 0, hi = 0;
    bool any = false;
    for (const SlotData& s : sd.slots) {
      // Slots that show nothing in the setup pose do not count, even if an animation shows them
      // later.
      if (s.attachment < 0) continue;
      const AttachmentData& a = s.attachments[static_cast<size_t>(s.attachment)];
      Affine2D m = world[static_cast<size_t>(s.bone)] * Affine2D::FromTRS(a.x, a.y, a.rotation, 1, 1);
      float x0 = -a.width * a.pivotX, y0 = -a.height * a.pivotY;
      Vec2 corners[4] = {{x0, y0}, {x0 + a.width, y0}, {x0 + a.width, y0 + a.height}, {x0, y0 + a.height}};
      // All four corners are needed, because under rotation any of them can be the highest or the
      // lowest.
      for (Vec2 c : corners) {
        float y = m.Apply(c).y;
        // The first corner replaces the initial 0. Pictures from y = 2 to y = 5 thus measure 3,
        // not 5 counted from the origin.
        lo = any ? std::min(lo, y) : y;
        hi = any ? std::max(hi, y) : y;
        any = true;
      }
    }
    // With no visible picture the height is 0, so users of it must be ready for that.
    return any ? hi - lo : 0.0f;
  }
};

// Keyed by full path. The map is created on first use, so it does not depend on the order in which
// static objects of other files are set up.
std::unordered_map<std::string, std::shared_ptr<const SkeletonData>>& Cache() {
  static std::unordered_map<std::string, std::shared_ptr<const SkeletonData>> cache;
  return cache;
}

}  // namespace

// Works on text alone and does not touch the cache. `file` is only stored in the data. On failure
// the result is null and `error` says why.
std::shared_ptr<const SkeletonData> SkeletonData::Parse(const std::string& text, const std::string& file,
                                                        std::string& error) {
  auto parsed = ParseJsonText(text, JsonDepth::kSkeleton, &error);
  if (!parsed) return nullptr;
  const Json root = std::move(*parsed);
  auto sd = std::make_shared<SkeletonData>();
  sd->file = file;
  Reader r;
  if (!r.Read(root, *sd)) {
    error = r.error;
    return nullptr;
  }
  return sd;
}

// Returns null after a failure, which is not remembered here: the next call tries the file again.
// Callers that ask each frame must remember it themselves, as SkeletonAnimation::Initialize does.
std::shared_ptr<const SkeletonData> SkeletonData::Load(const std::string& path) {
  auto& cache = Cache();
  if (path.empty()) {
    Log::Error("Skeleton: no skeleton file given");
    return nullptr;
  }
  auto full = Assets::Path(path);
  const std::string key = full.string();  // the content root may change (tests)
  // Every figure from one file shares the same data, so a file changed on disk is not noticed
  // until ClearCache.
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (!Assets::Exists(full)) {
    Log::Error("Skeleton: no file \"", path, "\"");
    return nullptr;
  }
  auto text = Assets::ReadText(full);
  if (!text) return nullptr;  // logged by Assets
  std::string error;
  auto sd = Parse(*text, path, error);
  if (!sd) {
    Log::Error("Skeleton \"", path, "\": ", error);
    return nullptr;
  }
  cache[key] = sd;
  return sd;
}

// Drops only the cache's own references. Figures still holding the data keep it alive, and the
// next Load reads the file afresh into a separate object.
void SkeletonData::ClearCache() { Cache().clear(); }

}  // namespace engine
