/*
 * Keeps the first failure of a soak run in its report, and answers questions about scene objects
 * by climbing from a transform through its parents.
 */
#include "studio/monkey/Soak.h"

#include "foundation/SceneID.h"
#include "platform/scene/GameObject.h"

namespace ringfall::studio::detail {

using namespace platform;

void Soak::Break(const std::string& what) {
  // The frame doubles as the flag: zero or more means a break is already noted, so later ones
  // cannot overwrite its frame or text.
  if (report.brokenAt >= 0) return;
  report.brokenAt = frame;
  report.broken = what;
}

bool Live(const Component* c) {
  const GameObject* o = c ? c->gameObject() : nullptr;
  return o && !o->IsTemplate() && !o->IsDestroyed();
}

bool Under(const Transform* t, const GameObject* root) {
  for (; t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

SceneBase* ScreenOf(const Transform* t) {
  for (; t; t = t->parent())
    if (auto* s = t->gameObject()->GetComponent<SceneBase>()) return s;
  return nullptr;
}

std::string ScreenName(const SceneBase* s) { return s ? SceneNames::GetSceneName(s->id) : std::string("nothing"); }

}  // namespace ringfall::studio::detail
