#pragma once
// How a surface is drawn: a shader chosen by name and a colour. Materials are
// shared assets; a renderer that is recoloured on its own holds a private copy
// (see MeshRenderer::material).
#include <memory>
#include <string>

#include "platform/math/Math.h"

namespace ringfall::platform {

class Texture2D;

class Material {
 public:
  Material() = default;
  explicit Material(std::string shaderName, Color c = Color::White()) : shader(std::move(shaderName)), color(c) {}

  std::string name;
  // The backend's program for this name ("Custom/GradientBackground", "Custom/Unlit", ...).
  std::string shader;
  Color color = Color::White();
  // A picture over a lit surface, by the mesh's uvs, under its vertex colours and
  // `color` (null: none). Flat-faced meshes that wear one are lit like curved ones.
  std::shared_ptr<Texture2D> mainTexture;
};

}  // namespace ringfall::platform
