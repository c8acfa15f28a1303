// Skeleton data: the bones, slots, images and named animations of one figure, read from our JSON
// format under assets/skeletons/ (see assets/skeletons/README.md for an example file).
//
// {
//   "skeleton": { "height": 3.2 },              optional; the figure's reference height in world
//                                               units (else the height of the setup pose's images)
//   "bones": [                                  a tree, each parent listed before its children
//     { "name": "root" },
//     { "name": "body", "parent": "root", "x": 0, "y": 1, "rotation": 0,
//       "scaleX": 1, "scaleY": 1, "length": 1.5 }        all but "name" optional
//   ],
//   "slots": [                                  the setup draw order, back to front
//     { "name": "body", "bone": "body", "color": "#ffffffff", "attachment": "body",
//       "attachments": {
//         "body": { "image": "skeletons/lion/body.svg", "x": 0, "y": 0, "rotation": 0,
//                   "width": 2, "height": 1.5, "pivotX": 0.5, "pivotY": 0.5 } } }
//   ],
//   "drawOrder": ["tail", "body"],              optional; slots left out follow in slot order
//   "events": { "Step": { "string": "" } },     events that animations may fire
//   "mix": { "default": 0.2, "pairs": [ { "from": "swing", "to": "touch", "duration": 0.1 } ] },
//   "animations": {
//     "swing": {
//       "duration": 1,                          optional; else the last key's time
//       "bones": { "body": {
//         "rotate":    [ { "time": 0, "angle": 0, "curve": "linear" },
//                        { "time": 0.5, "angle": 10, "curve": [0.25, 0, 0.75, 1] } ],
//         "translate": [ { "time": 0, "x": 0, "y": 0, "curve": "stepped" } ],
//         "scale":     [ { "time": 0, "x": 1, "y": 1 } ] } },
//       "slots": { "eye": {
//         "attachment": [ { "time": 0, "name": "eye_open" }, { "time": 0.9, "name": null } ],
//         "color":      [ { "time": 0, "color": "#ffffffff" } ] } },
//       "events": [ { "time": 0.5, "name": "Step", "string": "left" } ]
//     }
//   }
// }
//
// Units are world units, angles degrees counter-clockwise, y up. A bone's world transform is its
// parent's times translate(x, y) rotate(rotation) scale(scaleX, scaleY). An image attachment is a
// picture of width x height whose pivot (a share of the size from its lower-left corner, default
// the centre) sits at (x, y) in its bone's space, turned by its rotation. Image paths are relative
// to the content root (SVGs under skeletons/ or art/).
//
// Animation values are relative to the setup pose: rotate adds its angle to the bone's rotation,
// translate adds to x and y, scale multiplies scaleX and scaleY. Between two keys the value follows
// the first key's curve: "linear" (default), "stepped" (holds until the next key) or a cubic
// Bézier [cx1, cy1, cx2, cy2] from (0, 0) to (1, 1) as in CSS. Angles are interpolated as written
// (350 to 370 turns through 0). Before its first key a timeline holds the first key's value, after
// the last the last. An attachment timeline swaps the slot's picture at each key ("name": null
// hides it); a colour timeline multiplies the slot's colour.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/vec.h"

namespace engine {

struct BoneData {
  std::string name;
  int parent = -1;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, length = 0;
};

struct AttachmentData {
  std::string name;
  std::string image;
  float x = 0, y = 0, rotation = 0, width = 1, height = 1;
  float pivotX = 0.5f, pivotY = 0.5f;
};

struct SlotData {
  std::string name;
  int bone = 0;
  Color color;
  int attachment = -1;  // index into attachments, -1: nothing shown
  std::vector<AttachmentData> attachments;
  int FindAttachment(const std::string& n) const;
};

enum class CurveType { Linear, Stepped, Bezier };

struct Curve {
  CurveType type = CurveType::Linear;
  float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
  // The share of the way from one key to the next at share t of the time between them.
  float Apply(float t) const;
};

struct Keyframe {
  float time = 0;
  float v[4] = {0, 0, 0, 0};  // rotate: angle; translate, scale: x, y; colour: r, g, b, a
  Curve curve;
};

enum class TimelineKind { Rotate, Translate, Scale, Color };

struct ValueTimeline {
  TimelineKind kind = TimelineKind::Rotate;
  int target = 0;  // bone index (rotate, translate, scale) or slot index (colour)
  std::vector<Keyframe> keys;
  // The value at time t, into out[0..3].
  void Evaluate(float t, float out[4]) const;
};

struct AttachmentTimeline {
  int slot = 0;
  std::vector<std::pair<float, int>> keys;  // time, attachment index (-1 hides)
  int Evaluate(float t) const;              // -2 before the first key
};

struct EventData {
  std::string name;
  std::string string;
};

struct EventKey {
  float time = 0;
  int event = 0;
  std::string string;
};

struct AnimationData {
  std::string name;
  float duration = 0;
  std::vector<ValueTimeline> values;
  std::vector<AttachmentTimeline> attachments;
  std::vector<EventKey> events;  // by time
};

class SkeletonData {
 public:
  std::string file;
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;
  std::vector<int> drawOrder;  // slot indices, back to front
  std::vector<EventData> events;
  std::vector<AnimationData> animations;
  float height = 0;  // the reference height (given, or of the setup pose)
  float defaultMix = 0;
  std::map<std::pair<std::string, std::string>, float> mixes;

  int FindBone(const std::string& name) const;
  int FindSlot(const std::string& name) const;
  const AnimationData* FindAnimation(const std::string& name) const;
  float Mix(const std::string& from, const std::string& to) const;

  // Reads a skeleton from JSON text; nullptr with the reason in `error` when it is not valid.
  static std::shared_ptr<const SkeletonData> Parse(const std::string& text, const std::string& file,
                                                   std::string& error);
  // The skeleton at a path below the content root ("skeletons/lion.json"), read once and shared.
  // nullptr, with the error logged, when it is missing or broken.
  static std::shared_ptr<const SkeletonData> Load(const std::string& path);
  static void ClearCache();
};

}  // namespace engine
