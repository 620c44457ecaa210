#pragma once
// Generated meshes of the tower: ring fragments in several styles and the base
// platform. A fragment is a wedge of the ring spanning 360/n degrees, centred on
// its own local yaw 0 (+z), one unit high (y from -0.5 to 0.5), flat on top
// wherever the ball can land.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Mesh.h"

namespace ringfall::content {

// The fragment styles, by template prefix: "Slab" (plain blocks), "Bevel"
// (chamfered outer edge), "Scallop" (petal-shaped outer edge).
const std::vector<std::string>& FragmentStyles();
bool IsFragmentStyle(const std::string& prefix);

// A fragment of `style` for a ring of `segments` segments; null for an unknown style
// or a count below 2. Without its bottom it is the piece as a standing ring shows
// it: the camera is always above the rings that stand, so their bottoms only face
// away. The corners, and so the bounds and the hull, are the same either way.
std::shared_ptr<platform::Mesh> MakeFragmentMesh(const std::string& style, int segments, bool withBottom = true);
// A cylinder of radius kStageMeshRadius, one unit high, centred on the origin.
std::shared_ptr<platform::Mesh> MakeStageMesh();

}  // namespace ringfall::content
