/*
 * Makes private copies of shared meshes and materials at the moment a caller asks for one it may
 * change. The owns flags record that the copy exists, so later calls return the same object.
 */
#include "platform/render/MeshRenderer.h"

namespace ringfall::platform {

Mesh* MeshFilter::mesh() {
  if (!ownsMesh_) {
    sharedMesh_ = sharedMesh_ ? std::make_shared<Mesh>(*sharedMesh_) : std::make_shared<Mesh>();
    ownsMesh_ = true;
  }
  return sharedMesh_.get();
}

// ownsMaterial_ is not copied and stays false: both renderers point at one material now, so
// material() must clone it before this one changes it.
MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : Behaviour(o),
      detail::Instances<MeshRenderer>(o),
      shadowCastingMode(o.shadowCastingMode),
      receiveShadows(o.receiveShadows),
      allowOcclusionWhenDynamic(o.allowOcclusionWhenDynamic),
      lightProbeUsage(o.lightProbeUsage),
      reflectionProbeUsage(o.reflectionProbeUsage),
      sortingOrder(o.sortingOrder),
      sharedMaterial_(o.sharedMaterial_) {}

Material* MeshRenderer::material() {
  if (!sharedMaterial_) return nullptr;
  if (!ownsMaterial_) {
    sharedMaterial_ = std::make_shared<Material>(*sharedMaterial_);
    ownsMaterial_ = true;
  }
  return sharedMaterial_.get();
}

void MeshRenderer::SetMaterial(const Material& m) {
  sharedMaterial_ = std::make_shared<Material>(m);
  ownsMaterial_ = true;
}

}  // namespace ringfall::platform
