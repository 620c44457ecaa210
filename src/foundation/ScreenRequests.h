#pragma once
// What the parts of the game below the screens ask of the scene manager: a game
// state opens a screen or a popup, the ads cover the screen with the loading
// shield while a video loads, the first level hides the splash. The scene
// manager (shell/) answers them and tells where it is found when the program
// starts, so these parts never include the shell.
#include <any>
#include <functional>

#include "foundation/SceneID.h"

namespace Velmar {

class ScreenRequests {
 public:
  virtual ~ScreenRequests() = default;

  virtual void OpenScene(SceneID sceneId, std::any data, SceneOpenType openType) = 0;
  virtual void OpenPopup(SceneID sceneId, std::any data) = 0;
  virtual void ShowLoading(bool loadingAnimationEnabled, float opacity, std::function<void()> onComplete) = 0;
  virtual void HideLoading() = 0;
  virtual void HideSplash() = 0;

  // The run's scene manager, found (or made on first use) as the scene manager's
  // own Instance does; null when the program has none or the run is shutting down.
  static ScreenRequests* Instance() { return finder_ ? finder_() : nullptr; }
  // How Instance finds it; set by the scene manager.
  static void SetFinder(ScreenRequests* (*finder)()) { finder_ = finder; }

 private:
  static inline ScreenRequests* (*finder_)() = nullptr;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::ScreenRequests;
}
