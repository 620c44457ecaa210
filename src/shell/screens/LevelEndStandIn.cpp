/*
 * After a real-time delay, raises the full cover and, from its callback, queues this screen's
 * close ahead of the gameplay reload.
 */
#include "shell/screens/LevelEndStandIn.h"

#include "platform/core/Engine.h"
#include "shell/SceneManager.h"

namespace Velmar {

void LevelEndStandIn::Init(const std::any&) {
  ringfall::platform::Engine::Current().Invoke(
      this, delay, [this] { NextGame(); }, /*realtime=*/true);
}

void LevelEndStandIn::NextGame() {
  SceneManager* m = SceneManager::Instance();
  if (!m) return;
  // The callback keeps the id, not this, so it needs no live screen.
  SceneID self = id;
  m->ShowLoading(false, 1.f, [self] {
    if (auto* sm = SceneManager::Instance()) {
      sm->CloseScene(self);
      sm->ReloadScene(SceneID::Gameplay);
    }
  });
}

}  // namespace Velmar
