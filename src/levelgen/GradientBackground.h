#pragma once
// The backdrop: a quad 100 units in front of the orthographic camera it sits on,
// filling the camera's view, painted with a vertical two-colour gradient of vertex
// colours. It keeps the theme's background pair as `gradient`; the picture itself
// gets two fresh random colours on every refresh.
#include <string>

#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/Gradient.h"
#include "platform/scene/Component.h"

namespace ringfall {

class GradientBackground : public platform::MonoBehaviour {
  RF_COMPONENT(GradientBackground)
 public:
  GradientBackground() = default;

  // The last pair given (the picture does not read it).
  platform::Gradient gradient;

  // Keeps the pair as `gradient` (fully opaque) and refreshes the background.
  void SetGradientColor(platform::Color color1, platform::Color color2);
  void UpdateGradient();
  void OnEnable() override;

  // Sets up the renderer on `target` (this object when null): no occlusion culling
  // while dynamic, no shadows cast or received, no light or reflection probes.
  virtual void CreateMeshRenderer(platform::Transform* target);

  // The background object, once made.
  platform::GameObject* BackgroundObject() const { return bgObj.Get(); }

  void RemapReferences(const platform::Remapper& r) override {
    r(bgObj);
    r(_camera);
  }

 protected:
  platform::Ref<platform::GameObject> bgObj;
  platform::Ref<platform::Camera> _camera;

 private:
  void Refresh();
  void CreateBackgroundObject(float distance, const std::string& shader);
};

}  // namespace ringfall
