#include "levelgen/Layer.h"

#include <algorithm>

#include "foundation/Config.h"
#include "levelgen/Shape.h"
#include "levelgen/VelmarUtils.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/log/Debug.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tween.h"

namespace ringfall {

using namespace platform;

void Layer::Init() {
  if (init) return;
  Transform* t = transform();
  fragments.reserve(static_cast<size_t>(t->childCount()));
  for (Transform* child : t->Children())
    if (auto* f = child->gameObject()->GetComponent<Fragment>()) fragments.emplace_back(f);
  init = true;
}

void Layer::CreateLayer(const Shape& shape) {
  const int n = shape.SegmentCount;
  const size_t kinds = shape.Fragments.size();
  Transform* ring = transform();
  // Copies are made straight under the ring: a ring built dormant (its template is
  // inactive) then wakes no fragment until the level activates it. A root copy
  // would stand at its template's own placement; the ring usually stands at the
  // origin unturned, so keeping that world placement needs no fix-up.
  const bool atOrigin = !ring->parent() && ring->localPosition() == Vector3::Zero() &&
                        ring->localRotation() == Quaternion::Identity() && ring->localScale() == Vector3::One();
  const Material* obstacle = Fragment::ObstacleMaterial();
  // A new ring's children are exactly the fragments made here, in child order.
  const bool fresh = !init && ring->childCount() == 0;
  std::vector<Ref<Fragment>> made;
  if (fresh) made.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n && kinds > 0; ++i) {
    Fragment* source = shape.Fragments[static_cast<size_t>(i) % kinds].Get();
    if (!source) {
      Debug::LogError("Layer: the shape has no fragment template for segment " + std::to_string(i));
      continue;
    }
    const GameObject* original = source->gameObject();
    GameObject* copy = Instantiate(original, ring);
    Transform* t = copy->transform();
    if (!atOrigin) {
      const Transform* st = original->transform();
      const Vector3 ps = ring->lossyScale(), s = st->localScale();
      t->SetPosition(st->localPosition());
      t->SetRotation(st->localRotation());
      t->SetLocalScale({ps.x != 0 ? s.x / ps.x : 0, ps.y != 0 ? s.y / ps.y : 0, ps.z != 0 ? s.z / ps.z : 0});
    }
    // A copy keeps its template's component order: the Fragment sits where it sat there.
    const auto& from = original->Components();
    const auto& to = copy->Components();
    Fragment* f = nullptr;
    for (size_t k = 0; k < from.size() && k < to.size() && !f; ++k)
      if (from[k].get() == source) f = static_cast<Fragment*>(to[k].get());
    f->Type = FragmentType::Obstacle;
    f->UpdatePreview(nullptr, obstacle);
    // Integer division: with a count that does not divide 360 the steps are whole degrees.
    t->SetLocalEulerAngles({0.f, static_cast<float>(i * (360 / n)), 0.f});
    if (fresh) made.emplace_back(f);
  }
  if (fresh) {
    fragments = std::move(made);
    init = true;
  }
  Init();
}

void Layer::SetupLayer(const std::vector<int>& listInt, FragmentType targetType) {
  Init();
  const FragmentType other = targetType == FragmentType::Obstacle ? FragmentType::Glass : FragmentType::Obstacle;
  const Material* glass = Fragment::GlassMaterial();
  const Material* obstacle = Fragment::ObstacleMaterial();
  for (auto& f : fragments)
    if (f) f->SetType(other, glass, obstacle);
  const int count = static_cast<int>(fragments.size());
  for (int k : listInt)
    if (k >= 0 && k < count)
      if (Fragment* f = fragments[static_cast<size_t>(k)].Get()) f->SetType(targetType, glass, obstacle);
}

float Layer::PositionY() const { return transform()->position().y + Config::Instance()->LayerThickness * 0.5f; }

Fragment* Layer::HitFragment() const { return FragmentUnderBall(transform()->eulerAngles().y); }

Fragment* Layer::FragmentUnderBall(float worldYaw) const {
  const int n = transform()->childCount();
  if (n == 0 || fragments.empty()) return nullptr;
  const float seg = 360.f / static_cast<float>(n);
  const float a = MathUtils::Clamp360(worldYaw);
  const float c = MathUtils::Clamp360(seg * 0.5f + ((0.f - a) - 180.f));
  // c can round to exactly 360, which is the direction of fragment 0.
  const auto index = static_cast<size_t>(c / seg) % fragments.size();
  return fragments[index].Get();
}

void Layer::SetColor(Color color) {
  for (auto& ref : fragments) {
    Fragment* f = ref.Get();
    if (!f || f->Type != FragmentType::Glass) continue;
    if (MeshRenderer* r = f->Renderer())
      if (Material* m = r->material()) m->color = color;
  }
}

void Layer::Punch() { Tween::PunchScale(transform(), transform()->localScale() * 0.15f, 0.6f, 10, 1.f); }

void Layer::AddCollider() {
  for (auto& ref : fragments) {
    Fragment* f = ref.Get();
    if (!f) continue;
    auto* c = f->gameObject()->AddComponent<MeshCollider>();
    c->convex = true;
    if (f->wholeMesh) c->SetSharedMesh(f->wholeMesh);
  }
}

void Layer::Break(Transform* garbage) {
  transform()->SetParent(garbage, true);
  // Pieces on one half of the ring fly to +x, the others to -x; all up and towards +z.
  const std::vector<Transform*> children = transform()->Children();
  for (Transform* child : children) {
    // A piece in the air turns every way: it shows its bottom too.
    if (auto* f = child->gameObject()->GetComponent<Fragment>(); f && f->wholeMesh)
      if (auto* filter = child->gameObject()->GetComponent<MeshFilter>()) filter->SetMesh(f->wholeMesh);
    auto* body = child->gameObject()->GetComponent<Rigidbody>();
    if (body) body->SetIsKinematic(false);
    const float y = MathUtils::Clamp360(child->eulerAngles().y);
    if (body) body->AddForce(y < 180.f ? Vector3{600, 200, 400} : Vector3{-600, 200, 400});
    const int p = Random::Range(-200, 200);
    const int q = Random::Range(-200, 200);
    if (body) body->AddTorque({static_cast<float>(p), 200.f, static_cast<float>(q)});
  }
  Destroy(gameObject(), 1.f);
}

}  // namespace ringfall
