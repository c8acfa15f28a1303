/*
 * Passes Center to the body on the same object. The first of the two passes stays silent about a
 * missing body, so the log gets one warning, not two.
 */
#include "game/drag/center_of_mass.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/physics/rigidbody2d.h"

namespace zoravel {

ZV_COMPONENT(CenterOfMass) { t.field("Center", &CenterOfMass::Center); }

void CenterOfMass::Apply(bool warnWithoutBody) {
  auto* rb = GetComponent<engine::Rigidbody2D>();
  if (rb) rb->SetCenterOfMass(Center);
  else if (warnWithoutBody) engine::Log::Warn("CenterOfMass on \"", object().Path(), "\": no Rigidbody2D to balance");
}

}  // namespace zoravel
