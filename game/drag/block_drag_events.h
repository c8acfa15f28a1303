// A debugging indicator on a draggable object: while it is carried a text counts the seconds and
// an indicator picture takes the drag colour.
#pragma once

#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"

namespace zoravel {

class BlockDragEvents : public engine::Component {
 public:
  engine::Color dragColor = engine::Color::white();
  engine::Handle<engine::SpriteRenderer> dragIndicatorRenderer;
  engine::Handle<engine::TextMesh> dragTimeIndicatorTextMesh;
  bool isDragging = false;
  engine::Color originalIndicatorColor = engine::Color::white();

  void Update() override;
  void OnStartDrag();
  void OnStopDrag();

  // Decimal numbers as the indicator writes them, whatever the user's locale: "1.25". Text that
  // holds no number reads 0.
  static float ParseSeconds(const std::string& text);
  static std::string FormatSeconds(float seconds);

 private:
  void SetText(const std::string& text);
};

}  // namespace zoravel
