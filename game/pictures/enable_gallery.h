// The main menu's gallery button, shown only while the "Gallery" flag is on.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace zoravel {

class EnableGallery : public engine::Component {
 public:
  engine::Handle<engine::Object> button;  // none: the object this sits on
  void Start() override;
};

}  // namespace zoravel
