/*
 * Two button handlers: one closes the popup through the scene manager, the other quits.
 */
#include "shell/screens/UIExit.h"

#include "platform/core/Engine.h"
#include "shell/SceneManager.h"

namespace Velmar {

void UIExit::Back() {
  if (auto* m = SceneManager::Instance()) m->ClosePopup();
}

void UIExit::Exit() { ringfall::platform::Application::Quit(); }

}  // namespace Velmar
