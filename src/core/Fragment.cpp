/*
 * Dresses a ring fragment in the material for its type: SetType stores the type and UpdatePreview
 * loads and applies the material, leaving the look as it was when the material or the renderer is
 * missing.
 */
#include "core/Fragment.h"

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
  // The statics can outlive a run, so a changed RunId empties the list and lets the same message
  // be logged again.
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
  // The cached renderer counts only if it sits on this very object; otherwise it is looked up
  // again.
  if (!r || r->gameObject() != gameObject()) {
    r = gameObject()->GetComponent<MeshRenderer>();
    renderer_ = r;
  }
  return r;
}

void Fragment::SetType(FragmentType type) {
  Type = type;
  UpdatePreview();
}

void Fragment::UpdatePreview() {
  const char* path = Type == FragmentType::Glass ? "Materials/Glass" : "Materials/Obstacle";
  Material* m = Resources::Load<Material>(path);
  if (!m) {
    ReportMissing(std::string("missing material ") + path);
    return;
  }
  MeshRenderer* r = Renderer();
  if (!r) {
    ReportMissing("no mesh renderer on " + gameObject()->name());
    return;
  }
  r->SetMaterial(*m);
}

}  // namespace ringfall
