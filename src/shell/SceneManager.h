#pragma once
// The one place through which screens are opened, closed, reloaded and
// preloaded. A screen is loaded from its engine scene on first use, moved under
// the manager (so it outlives that scene, which is then unloaded) and
// registered by name; closed screens that survive closing are parked under
// "pool". Requests are queued and carried out one at a time: a request that
// loads or animates holds the queue until the screen reports back.
//
// The manager's children stack the screens' layers bottom to top, whatever the
// order they were made in: "pool", "scenes" (full screens, in list order), the
// popup shield, "popups", the loading shield, the splash.
#include <any>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/SceneID.h"
#include "foundation/ScreenRequests.h"
#include "foundation/Singleton.h"
#include "platform/ui/Image.h"
#include "shell/LoadingShield.h"
#include "shell/SceneBase.h"
#include "shell/SceneShield.h"

namespace ringfall::platform {
struct SceneInfo;
}

namespace Velmar {

class SceneManager : public Singleton<SceneManager>, public ScreenRequests {
  RF_COMPONENT(SceneManager)
 public:
  // The scene manager of the run (ScreenRequests::Instance finds it through this).
  using Singleton<SceneManager>::Instance;

  enum class ActionType {
    OpenScene = 0,
    CloseScene = 1,
    CloseScenes = 2,
    PreloadScene = 3,
    ReloadScene = 4,
    ReloadScenes = 5,
    OpenPopup = 6,
    ClosePopup = 7,
    ClosePopups = 8,
  };
  // A queued request. Which fields count depends on the type: `sceneId` for the
  // scene and popup requests, `openType` and `data` for opening, `data` and
  // `index` (the list position, filled while reloading) for a reload.
  struct Action {
    ActionType type = ActionType::OpenScene;
    SceneID sceneId = SceneID::END;
    SceneOpenType openType = SceneOpenType::Additive;
    std::any data;
    int index = 0;
    int siblingIndex = 0;
  };

  // Authored.
  ringfall::platform::Ref<ringfall::platform::Image> loadingScreen;  // the splash; its parent is the splash layer
  ringfall::platform::Ref<SceneShield> popupShield;
  ringfall::platform::Ref<LoadingShield> loadingShield;

  // Requests: each queues one action and returns at once.
  void OpenScene(SceneID sceneId, std::any data = {}, SceneOpenType openType = SceneOpenType::Additive) override;
  void PreloadScene(SceneID sceneId);
  void CloseScene();  // the topmost visible scene
  void CloseScene(SceneID sceneId);
  void CloseScenes();
  void OpenPopup(SceneID sceneId, std::any data = {}) override;
  void ClosePopup();
  void ClosePopups();
  void ReloadScenes();
  void ReloadScene(SceneID sceneId, std::any data = {});

  // Immediate operations.
  void ShowLoading(bool loadingAnimationEnabled, float opacity, std::function<void()> onComplete = nullptr) override;
  void HideLoading() override;
  void HideSplash() override;
  // Opens the main view: the gameplay screen, then the home screen above it.
  void LoadMainScene();
  // Leads from a screen to the next game: closes it, covers the view with the
  // loading shield and, once covered, reloads the gameplay screen.
  void CloseAndReloadGameplay(SceneID sceneId);

  // Completion reports from screens.
  void OnSceneAnimatedIn(SceneBase* scene);
  void OnSceneAnimatedOut(SceneBase* scene);

  // For screens, tools and tests.
  const std::vector<ringfall::platform::Ref<Scene>>& VisibleScenes() const { return visibleScenes; }
  const std::vector<ringfall::platform::Ref<Popup>>& VisiblePopups() const { return visiblePopups; }
  SceneBase* GetLoadedScene(SceneID sceneId) const;
  // The top popup, else the top full screen; null when none is shown.
  SceneBase* TopScreen() const;
  bool Busy() const { return action.has_value(); }
  // An open of this screen is queued or being carried out.
  bool OpenPending(SceneID sceneId) const;
  size_t QueuedActions() const { return actions.size(); }
  ringfall::platform::Transform* SceneNode() const;
  ringfall::platform::Transform* PopupNode() const;
  ringfall::platform::Transform* PoolNode() const;
  bool SplashShown() const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void RemapReferences(const ringfall::platform::Remapper& r) override;

 private:
  void Enqueue(Action a);
  void Carry(Action& a);
  void Complete();
  // The current action could not be carried out: say why and let the queue go on.
  void Fail(const std::string& why);
  void LoadScene(SceneID sceneId);
  void ReloadSceneNow(SceneID sceneId);
  void ConsumeScene(SceneBase* scene);
  void OnEngineSceneLoaded(const ringfall::platform::SceneInfo& info,
                           const std::vector<ringfall::platform::GameObject*>& roots);
  void OnSceneLoaded(SceneBase* screen);
  void FinishWithData(SceneBase* screen, const std::any& data);
  // Where a full screen being opened goes in the list (and among the screens'
  // layers): on top, but for home.
  int ListPlaceOf(Scene* opened);
  void MoveUnder(SceneBase* screen, ringfall::platform::Transform* parent);
  void Register(SceneBase* screen, const std::string& name);
  void Unregister(SceneBase* screen);
  void AdoptLoadedScreens();
  void KeepLayersInOrder();
  static SceneBase* GetScene(const std::vector<ringfall::platform::GameObject*>& roots);
  void RemoveFromLists(SceneBase* screen);

  ringfall::platform::Ref<ringfall::platform::GameObject> sceneNode, popupNode, poolNode;
  std::optional<Action> action;
  std::vector<ringfall::platform::Ref<Scene>> visibleScenes;
  std::vector<ringfall::platform::Ref<Popup>> visiblePopups;
  std::deque<Action> actions;
  std::unordered_map<std::string, ringfall::platform::Ref<SceneBase>> scenes;
  // The top screen when the toast last looked: the one its message is about.
  ringfall::platform::Ref<SceneBase> messagesOver;
  // The engine scene the current action is waiting for, if any.
  std::string loadingName;
  int listenerId = 0;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::SceneManager;
}
