// Glue between stacked animals. A carried animal let go gets a joint to every body it touches; an
// animal picked up drops its own joints and asks its touching neighbours to drop theirs to it.
// Everything is governed by the developer tweak flags (read at every event): with "Mag Joints
// Enabled" off, the default, nothing is ever bound and stacking rests on contact physics alone.
//   "Mag Joints Only If Dragging": contact starts count only for a carried animal
//   "Show Mag Joints": a marker (a copy of `jointProto`) at every contact point while it lasts
//   "Joint Cade": an animal nobody carries binds when a contact starts
//   "RelativeJoints": friction joints instead of fixed ones
// Objects tagged "NoFriction" are never bound. Joints outlive their contact; they go only when one
// of the pair is picked up (or one of the bodies is destroyed, which takes its joints with it).
#pragma once

#include <string>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/core/object.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics_types.h"

namespace zoravel {

struct VisibleJoint {
  engine::Handle<engine::Object> joint;        // the marker
  engine::Handle<engine::Object> otherObject;  // what was touched there
};

class MagneticJoint : public engine::Component {
 public:
  static constexpr const char* kNoFrictionTag = "NoFriction";
  // Contact points read at a release or a pick-up.
  static constexpr int kMaxContacts = 10;
  static constexpr float kFixedDampingRatio = 1000;
  static constexpr float kFrictionMaxForce = 500000;
  static constexpr float kFrictionMaxTorque = 500000;

  engine::TemplateRef jointProto;
  std::vector<VisibleJoint> visibleJoints;
  std::vector<engine::Handle<engine::Joint2D>> joints;
  std::vector<engine::Handle<engine::Object>> connectedBodies;

  // Drag messages.
  void OnStartDrag();  // release all
  void OnStopDrag();   // bind to what is touched

  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
  void OnCollisionExit2D(const engine::Collision2D& collision) override;
  void OnDestroy() override;

  // Binds myself to other (once per other object), unless either is tagged "NoFriction" or other
  // has no body.
  void CreateConstraints(engine::Object& myself, engine::Object& other);
  // Drops this component's joints to other (a neighbour that was picked up).
  void RemoveConstraints(engine::Object& other);
  void DeleteAllJoints();

  // Live joints and bound objects (destroyed ones pruned).
  int JointCount();
  bool IsBoundTo(const engine::Object& other);

 private:
  void CreateVisibleJoints(const engine::Collision2D& collision);
  void DeleteReceivedJoints();
  void Prune();
  bool warnedNoProto_ = false;
};

}  // namespace zoravel
