#pragma once
// The mesh holder and the renderer of an object. The backend draws every active,
// enabled renderer whose object's layer is in a camera's culling mask, with the
// mesh of the object's MeshFilter.
#include <memory>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"
#include "platform/scene/detail/Instances.h"

namespace ringfall::platform {

class MeshFilter : public Component {
  RF_COMPONENT(MeshFilter)
 public:
  MeshFilter() = default;
  explicit MeshFilter(std::shared_ptr<Mesh> m) : sharedMesh_(std::move(m)) {}
  // A copy of an object shares the mesh; it takes its own copy only when asked for `mesh()`.
  MeshFilter(const MeshFilter& o) : Component(o), sharedMesh_(o.sharedMesh_) {}

  const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> m) {
    sharedMesh_ = std::move(m);
    ownsMesh_ = false;
  }
  // This filter's own mesh: on first use a copy of the shared one (an empty mesh when there is none).
  Mesh* mesh();
  // Makes `m` this filter's own mesh.
  void SetMesh(std::shared_ptr<Mesh> m) {
    sharedMesh_ = std::move(m);
    ownsMesh_ = true;
  }

 private:
  std::shared_ptr<Mesh> sharedMesh_;
  bool ownsMesh_ = false;
};

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };
enum class LightProbeUsage { Off, BlendProbes, UseProxyVolume, CustomProvided };
enum class ReflectionProbeUsage { Off, BlendProbes, BlendProbesAndSkybox, Simple };

class MeshRenderer : public Behaviour, public detail::Instances<MeshRenderer> {
  RF_COMPONENT(MeshRenderer)
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(std::shared_ptr<Material> m) : sharedMaterial_(std::move(m)) {}
  // A copy of an object shares the renderer's material, even a private one; the
  // copy makes its own private copy when it is recoloured.
  MeshRenderer(const MeshRenderer& o);

  // The material as assigned, possibly shared with other renderers.
  const std::shared_ptr<Material>& sharedMaterial() const { return sharedMaterial_; }
  void SetSharedMaterial(std::shared_ptr<Material> m) {
    sharedMaterial_ = std::move(m);
    ownsMaterial_ = false;
  }
  // This renderer's private material: on first use a copy of the shared one, so
  // that changing it changes no other renderer. Null when no material is set.
  Material* material();
  // Gives this renderer a private copy of `m`.
  void SetMaterial(const Material& m);
  bool HasOwnMaterial() const { return ownsMaterial_; }

  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;
  bool allowOcclusionWhenDynamic = true;
  LightProbeUsage lightProbeUsage = LightProbeUsage::BlendProbes;
  ReflectionProbeUsage reflectionProbeUsage = ReflectionProbeUsage::BlendProbes;
  // Draw order among renderers of the same camera: lower first.
  int sortingOrder = 0;

 private:
  std::shared_ptr<Material> sharedMaterial_;
  bool ownsMaterial_ = false;
};

}  // namespace ringfall::platform
