#pragma once
// One slice of a ring: Glass breaks under a smashing ball, Obstacle is deadly.
#include <memory>

#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Component.h"

namespace ringfall {

enum class FragmentType { Obstacle = 0, Glass = 1 };

// On every fragment object, beside its mesh renderer and its kinematic body.
class Fragment : public platform::MonoBehaviour {
  RF_COMPONENT(Fragment)
 public:
  Fragment() = default;

  FragmentType Type = FragmentType::Obstacle;
  // The whole piece, bottom and all. A standing ring draws its pieces without
  // their bottoms, which only ever face away from the camera above; the collider,
  // and a piece thrown free when the ring breaks, use this one.
  std::shared_ptr<platform::Mesh> wholeMesh;

  // Sets Type and shows it.
  void SetType(FragmentType type);
  // Gives the renderer its own copy of "Materials/Glass" or "Materials/Obstacle".
  // A missing material or renderer is logged and the look is left as it was.
  void UpdatePreview();
  // The same with both materials already loaded (by a caller that sets many fragments at once).
  void UpdatePreview(const platform::Material* glass, const platform::Material* obstacle);
  void SetType(FragmentType type, const platform::Material* glass, const platform::Material* obstacle);

  // The two materials as the game's resources hold them now (null when missing).
  static const platform::Material* GlassMaterial();
  static const platform::Material* ObstacleMaterial();

  // The mesh renderer of this fragment's object, or null.
  platform::MeshRenderer* Renderer();

  void RemapReferences(const platform::Remapper& r) override { r(renderer_); }

 private:
  platform::Ref<platform::MeshRenderer> renderer_;
  // The shared material the renderer's own copy was last made from.
  const platform::Material* previewSource_ = nullptr;
};

}  // namespace ringfall
