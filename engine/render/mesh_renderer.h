// Triangles with a colour per vertex (the sea's body, gradients), in the object's local space.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/drawable.h"
#include "engine/render/texture.h"

namespace engine {

class MeshRenderer : public Drawable {
 public:
  std::vector<Vec3> vertices;
  // One per vertex; missing ones are white.
  std::vector<Color> colors;
  // Texture coordinates per vertex, used with a sprite.
  std::vector<Vec2> uv;
  // Three vertex indices per triangle; a mesh with an index out of range draws nothing.
  std::vector<int> triangles;
  Color color = Color::white();  // tints every vertex
  std::string sprite;            // optional picture

  void SetTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
  bool valid() const;
  Bounds bounds() const override;
  void Draw(const View& view) override;

 private:
  std::shared_ptr<Texture> texture_;
};

}  // namespace engine
