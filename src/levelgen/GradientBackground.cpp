/*
 * Builds the backdrop quad and fits it to the camera on the same object. SetGradientColor,
 * UpdateGradient and OnEnable all end in Refresh, which makes the background object if there is
 * none, gives it a newly coloured mesh and then scales it to the view.
 */
#include "levelgen/GradientBackground.h"

#include <memory>

#include "foundation/Layers.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/log/Debug.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"

namespace ringfall {

using namespace platform;

void GradientBackground::SetGradientColor(Color color1, Color color2) {
  gradient = Gradient();
  // The pair sits at the two ends, 0 and 1, with alpha 1 at both.
  gradient.SetKeys({{color1, 0.f}, {color2, 1.f}}, {{1.f, 0.f}, {1.f, 1.f}});
  Refresh();
}

void GradientBackground::UpdateGradient() { Refresh(); }

void GradientBackground::OnEnable() { Refresh(); }

void GradientBackground::CreateMeshRenderer(Transform* target) {
  GameObject* go = target ? target->gameObject() : gameObject();
  auto* r = go->GetComponent<MeshRenderer>();
  if (!r) r = go->AddComponent<MeshRenderer>();
  r->allowOcclusionWhenDynamic = false;
  r->shadowCastingMode = ShadowCastingMode::Off;
  r->receiveShadows = false;
  r->lightProbeUsage = LightProbeUsage::Off;
  r->reflectionProbeUsage = ReflectionProbeUsage::Off;
}

void GradientBackground::CreateBackgroundObject(float distance, const std::string& shader) {
  GameObject* go = CreateObject("GradientBackgroundObject", transform());
  go->transform()->SetLocalRotation(Quaternion::Identity());
  go->transform()->SetLocalPosition({0.f, 0.f, distance});
  // Only cameras that draw the background layer see it.
  go->SetLayer(Layers::Background);
  go->AddComponent<MeshFilter>();
  go->AddComponent<MeshRenderer>();
  // The renderer must be added before this call, which then finds it and only changes its
  // settings.
  CreateMeshRenderer(go->transform());
  go->GetComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>(shader));
  bgObj = go;
}

void GradientBackground::Refresh() {
  const Color bottom = Random::ColorHSV(0.f, 1.f, 0.f, 1.f, 0.f, 1.f);
  const Color top = Random::ColorHSV(0.f, 1.f, 0.f, 1.f, 0.f, 1.f);
  _camera = gameObject()->GetComponent<Camera>();
  // Made once; later refreshes reuse the object and replace its mesh.
  if (!bgObj) CreateBackgroundObject(100.f, "Custom/GradientBackground");

  auto mesh = std::make_shared<Mesh>("GradientBackground");
  mesh->SetVertices({{-0.5f, -0.5f, 0.f}, {0.5f, -0.5f, 0.f}, {0.5f, 0.5f, 0.f}, {-0.5f, 0.5f, 0.f}});
  // Colours follow the vertex order: the first two vertices are the lower edge, the last two the
  // upper.
  mesh->SetColors({bottom, bottom, top, top});
  mesh->SetNormals({Vector3::Back(), Vector3::Back(), Vector3::Back(), Vector3::Back()});
  mesh->SetUVs({{0, 0}, {0, 0}, {0, 0}, {0, 0}});
  // Clockwise as seen from the camera.
  mesh->SetTriangles({0, 2, 1, 0, 3, 2});
  bgObj->GetComponent<MeshFilter>()->SetMesh(std::move(mesh));

  Camera* cam = _camera.Get();
  if (!cam) {
    // The quad has its new mesh by now but keeps its former scale.
    Debug::LogError("GradientBackground: no camera on " + gameObject()->name());
    return;
  }
  // Drops any aspect set by hand before aspect() is read below.
  cam->ResetAspect();
  const float size = cam->orthographicSize;
  // The quad is 1 unit wide and high, and orthographicSize is half the view's height: size 5 with
  // aspect 0.5 gives a scale of 5 by 10.
  bgObj->transform()->SetLocalScale({2.f * cam->aspect() * size, 2.f * size, 0.f});
}

}  // namespace ringfall
