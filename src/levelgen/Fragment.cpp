/*
 * Stores a fragment's type and gives its renderer a copy of the matching material. SetType records
 * the type, then calls UpdatePreview, which loads the material unless the caller passes both in,
 * and skips the copy when the renderer already shows an equal one.
 */
#include "levelgen/Fragment.h"

#include <string>

#include "platform/core/Resources.h"
#include "platform/log/Debug.h"
#include "platform/scene/GameObject.h"

namespace ringfall {

using namespace platform;

namespace {
// A missing asset is reported once per run, not once for each of the thousands of fragments.
void ReportMissing(const std::string& what) {
  static uint64_t run = 0;
  static std::vector<std::string> told;
  uint64_t now = Engine::Current().RunId();
  if (run != now) {
    run = now;
    told.clear();
  }
  for (auto& t : told)
    if (t == what) return;
  told.push_back(what);
  Debug::LogError("Fragment: " + what);
}
}  // namespace

MeshRenderer* Fragment::Renderer() {
  MeshRenderer* r = renderer_.Get();
  // The cached renderer counts only while it sits on this fragment's own object; otherwise it is
  // looked up again.
  if (!r || r->gameObject() != gameObject()) {
    r = gameObject()->GetComponent<MeshRenderer>();
    renderer_ = r;
  }
  return r;
}

const Material* Fragment::GlassMaterial() { return Resources::Load<Material>("Materials/Glass"); }
const Material* Fragment::ObstacleMaterial() { return Resources::Load<Material>("Materials/Obstacle"); }

void Fragment::SetType(FragmentType type) {
  Type = type;
  UpdatePreview();
}

void Fragment::SetType(FragmentType type, const Material* glass, const Material* obstacle) {
  Type = type;
  UpdatePreview(glass, obstacle);
}

void Fragment::UpdatePreview() {
  // Just the current type's material is loaded; the other can stay null because it is not read.
  if (Type == FragmentType::Glass)
    UpdatePreview(GlassMaterial(), nullptr);
  else
    UpdatePreview(nullptr, ObstacleMaterial());
}

void Fragment::UpdatePreview(const Material* glass, const Material* obstacle) {
  const bool isGlass = Type == FragmentType::Glass;
  const Material* m = isGlass ? glass : obstacle;
  // SetType has already stored Type, so after this return the type and the look can differ.
  if (!m) {
    ReportMissing(isGlass ? "missing material Materials/Glass" : "missing material Materials/Obstacle");
    return;
  }
  MeshRenderer* r = Renderer();
  if (!r) {
    ReportMissing("no mesh renderer on " + gameObject()->name());
    return;
  }
  // Already showing its own copy of this very material: another equal copy would change nothing.
  if (r->HasOwnMaterial() && previewSource_ == m) {
    // The same source alone proves nothing, since the renderer's copy may have been changed after
    // it was made; colour, shader and name must match too.
    const Material* own = r->sharedMaterial().get();
    if (own && own->color == m->color && own->shader == m->shader && own->name == m->name) return;
  }
  r->SetMaterial(*m);
  previewSource_ = m;
}

}  // namespace ringfall
