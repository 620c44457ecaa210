#pragma once
// How a surface is drawn: a shader chosen by name and a colour. Materials are
// shared assets; a renderer that is recoloured on its own holds a private copy
// (see MeshRenderer::material).
#include <string>

#include "platform/math/Math.h"

namespace ringfall::platform {

class Material {
 public:
  Material() = default;
  explicit Material(std::string shaderName, Color c = Color::White()) : shader(std::move(shaderName)), color(c) {}

  std::string name;
  // The backend's program for this name ("Custom/GradientBackground", "Custom/Unlit", ...).
  std::string shader;
  Color color = Color::White();
};

}  // namespace ringfall::platform
