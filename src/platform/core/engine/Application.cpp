// The application quitting or pausing, told to every component.
#include "platform/core/Engine.h"

namespace ringfall::platform {

// Both notices first collect handles and then look each one up just before its call, so a handler
// may destroy components or objects still to come. Quitting is told once, to inactive components
// too; pausing is told only to running components on active objects, at each call.
bool Engine::QuitRequested() const { return quitRequested_; }

void Engine::RequestQuit() {
  quitRequested_ = true;
  if (quitSent_) return;
  quitSent_ = true;
  std::vector<ObjectHandle> comps;
  for (GameObject* o : objects_)
    if (o && !o->IsTemplate())
      for (auto& c : o->components_) comps.push_back(c->Handle());
  for (ObjectHandle h : comps)
    if (auto* c = static_cast<Component*>(table_.Get(h))) c->OnApplicationQuit();
}

void Engine::SetPaused(bool paused) {
  std::vector<ObjectHandle> comps;
  for (GameObject* o : objects_)
    if (o && !o->IsTemplate() && o->activeInHierarchy())
      for (auto& c : o->components_)
        if (c->running_) comps.push_back(c->Handle());
  for (ObjectHandle h : comps)
    if (auto* c = static_cast<Component*>(table_.Get(h))) c->OnApplicationPause(paused);
}

}  // namespace ringfall::platform
