// Text in the world (labels over animals, developer read-outs), drawn with the language's font.
#pragma once

#include <memory>
#include <string>

#include "engine/render/drawable.h"
#include "engine/render/texture.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class TextMesh : public Drawable {
 public:
  std::string text;
  // Height of a line in world units (before the object's scale).
  float characterSize = 0.5f;
  Color color = Color::white();
  TextAnchor anchor = TextAnchor::MiddleCenter;
  // "" follows the system language.
  std::string language;

  Bounds bounds() const override;
  void Draw(const View& view) override;

 private:
  std::shared_ptr<Texture> texture_;
  std::string renderedText_;
  int renderedPx_ = 0;
  Vec2 worldSize_;
};

}  // namespace engine
