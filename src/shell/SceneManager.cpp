/*
 * Carries out screen requests one at a time: open, close, reload and preload calls only append an
 * action to a queue, and Update starts the next one when none is in flight. An action stays in
 * flight through asynchronous loading and animation until Complete or Fail clears it, usually
 * because a screen reported the end of its animation. Loaded screens, parked ones included, are
 * found by name in one map, while two lists hold the open scenes and popups with the topmost at
 * the back. The shields and the splash are worked directly, outside the queue.
 */
#include "shell/SceneManager.h"

#include <exception>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/log/Debug.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "services/Toast.h"

namespace Velmar {

using namespace ringfall::platform;

namespace {
const std::string& NameOf(SceneID id) { return SceneNames::GetSceneName(id); }

// The parts of the game below the screens reach the scene manager through
// ScreenRequests: from the program's start on, it finds this one.
struct OfferedToTheGame {
  OfferedToTheGame() {
    // Looks the instance up on each request instead of keeping a pointer, so this can run at
    // static initialisation, before a manager exists.
    ScreenRequests::SetFinder([]() -> ScreenRequests* { return SceneManager::Instance(); });
  }
} offeredToTheGame;
}  // namespace

// ---- creation ----

void SceneManager::Awake() {
  // The listener captures this, so OnDestroy has to remove it by its id.
  listenerId = Engine::Current().AddSceneLoadedListener(
      [this](const SceneInfo& info, const std::vector<GameObject*>& roots) { OnEngineSceneLoaded(info, roots); });
  poolNode = CreateObject("pool", transform());
  sceneNode = CreateObject("scenes", transform());
  popupNode = CreateObject("popups", transform());
  poolNode->SetActive(true);
  KeepLayersInOrder();
  // Comes after the nodes are created, because adopted screens are moved under them.
  AdoptLoadedScreens();
}

void SceneManager::OnDestroy() {
  if (Engine::HasCurrent()) Engine::Current().RemoveSceneLoadedListener(listenerId);
  Singleton<SceneManager>::OnDestroy();
}

void SceneManager::RemapReferences(const Remapper& r) {
  r(loadingScreen);
  r(popupShield);
  r(loadingShield);
}

// The children of the manager, bottom layer first; anything else follows them.
void SceneManager::KeepLayersInOrder() {
  // With everything present the order is pool 0, scenes 1, popup shield 2, popups 3, loading
  // shield 4, splash layer 5. Objects that are not direct children of the manager are left out,
  // since a sibling index counts only within one parent.
  std::vector<Transform*> order;
  auto add = [&](GameObject* o) {
    if (o && o->transform()->parent() == transform()) order.push_back(o->transform());
  };
  add(poolNode.Get());
  add(sceneNode.Get());
  if (SceneShield* s = popupShield.Get()) add(s->gameObject());
  add(popupNode.Get());
  if (LoadingShield* s = loadingShield.Get()) add(s->gameObject());
  if (Image* splash = loadingScreen.Get())
    if (Transform* layer = splash->transform()->parent()) add(layer->gameObject());
  for (size_t i = 0; i < order.size(); ++i) order[i]->SetSiblingIndex(static_cast<int>(i));
}

// Takes over screens whose engine scenes were loaded before the manager woke. They are listed as
// already visible, without Init or AnimateIn.
void SceneManager::AdoptLoadedScreens() {
  Engine& e = Engine::Current();
  // Re-read the count each time: unloading changes it only at the end of the frame.
  for (int i = 0; i < e.sceneCount(); ++i) {
    const SceneInfo* at = e.GetSceneAt(i);
    if (!at) break;
    const SceneInfo info = *at;
    SceneBase* screen = GetScene(e.SceneRoots(info.handle));
    if (!screen || screen->gameObject()->scene() != info.handle) continue;
    screen->id = SceneNames::GetSceneID(info.name);
    Register(screen, info.name);
    if (auto* s = dynamic_cast<Scene*>(screen)) {
      visibleScenes.push_back(s);
      MoveUnder(screen, SceneNode());
    } else if (auto* p = dynamic_cast<Popup*>(screen)) {
      visiblePopups.push_back(p);
      MoveUnder(screen, PopupNode());
    }
    // Requested only after a Scene or Popup has been moved under the manager's nodes, so the
    // screen does not go with the scene it came from.
    e.UnloadSceneAsync(info.name);
  }
}

// ---- requests ----

void SceneManager::Enqueue(Action a) { actions.push_back(std::move(a)); }

namespace {
// Leaves index and siblingIndex alone; ReloadSceneNow fills them in when a reload needs them.
SceneManager::Action Request(SceneManager::ActionType type, SceneID sceneId = SceneID::END, std::any data = {},
                             SceneOpenType openType = SceneOpenType::Additive) {
  SceneManager::Action a;
  a.type = type;
  a.sceneId = sceneId;
  a.openType = openType;
  a.data = std::move(data);
  return a;
}
}  // namespace

void SceneManager::OpenScene(SceneID sceneId, std::any data, SceneOpenType openType) {
  Enqueue(Request(ActionType::OpenScene, sceneId, std::move(data), openType));
}
void SceneManager::OpenPopup(SceneID sceneId, std::any data) {
  Enqueue(Request(ActionType::OpenPopup, sceneId, std::move(data)));
}
void SceneManager::ReloadScene(SceneID sceneId, std::any data) {
  Enqueue(Request(ActionType::ReloadScene, sceneId, std::move(data)));
}
void SceneManager::PreloadScene(SceneID sceneId) { Enqueue(Request(ActionType::PreloadScene, sceneId)); }
// END stands for "the topmost scene, whichever it is" once Carry gets to the request.
void SceneManager::CloseScene() { Enqueue(Request(ActionType::CloseScene, SceneID::END)); }
void SceneManager::CloseScene(SceneID sceneId) { Enqueue(Request(ActionType::CloseScene, sceneId)); }
void SceneManager::CloseScenes() { Enqueue(Request(ActionType::CloseScenes)); }
void SceneManager::ClosePopup() { Enqueue(Request(ActionType::ClosePopup)); }
void SceneManager::ClosePopups() { Enqueue(Request(ActionType::ClosePopups)); }
void SceneManager::ReloadScenes() { Enqueue(Request(ActionType::ReloadScenes)); }

// ---- immediate operations ----

void SceneManager::ShowLoading(bool loadingAnimationEnabled, float opacity, std::function<void()> onComplete) {
  if (LoadingShield* s = loadingShield.Get()) s->Show(loadingAnimationEnabled, opacity, std::move(onComplete));
}

void SceneManager::HideLoading() {
  if (LoadingShield* s = loadingShield.Get()) s->Hide();
}

void SceneManager::HideSplash() {
  Image* splash = loadingScreen.Get();
  if (!splash) return;
  Transform* layer = splash->transform()->parent();
  // An inactive layer means the splash has already gone, so later calls do nothing.
  if (!layer || !layer->gameObject()->activeSelf()) return;
  GameObject* layerObj = layer->gameObject();
  // What is drawn on the splash (a title, a logo) fades with it.
  for (Graphic* g : splash->gameObject()->GetComponentsInChildren<Graphic>())
    if (g != splash) Tween::Fade(g, 0.f, 0.2f);
  Tween::Fade(splash, 0.f, 0.2f).OnComplete([layerObj] { layerObj->SetActive(false); });
}

bool SceneManager::SplashShown() const {
  Image* splash = loadingScreen.Get();
  Transform* layer = splash ? splash->transform()->parent() : nullptr;
  // Stays true during the fade, as the layer is switched off only when the fade ends.
  return layer && layer->gameObject()->activeInHierarchy();
}

// Counts the action in flight as well as the waiting ones; preloads and reloads are not counted as
// opens.
bool SceneManager::OpenPending(SceneID sceneId) const {
  auto opens = [sceneId](const Action& a) {
    return a.sceneId == sceneId && (a.type == ActionType::OpenScene || a.type == ActionType::OpenPopup);
  };
  if (action && opens(*action)) return true;
  for (const Action& a : actions)
    if (opens(a)) return true;
  return false;
}

void SceneManager::LoadMainScene() {
  // Gameplay is queued first so that it is in the list when Home looks for its place over it.
  OpenScene(SceneID::Gameplay);
  OpenScene(SceneID::Home);
}

void SceneManager::CloseAndReloadGameplay(SceneID sceneId) {
  CloseScene(sceneId);
  // The reload is queued from the shield's callback, so gameplay is replaced only once the cover
  // is opaque. The manager is looked up again there because it may have gone during the fade.
  ShowLoading(false, 1.f, [] {
    if (auto* sm = SceneManager::Instance()) sm->ReloadScene(SceneID::Gameplay);
  });
}

// ---- the queue ----

SceneBase* SceneManager::TopScreen() const {
  if (!visiblePopups.empty()) return visiblePopups.back().Get();
  if (!visibleScenes.empty()) return visibleScenes.back().Get();
  return nullptr;
}

void SceneManager::Update() {
  // A message on the toast is about the screen it was said over ("no video" on
  // revive): once another screen is on top, it goes rather than carry over.
  if (SceneBase* top = TopScreen(); top != messagesOver.Get()) {
    messagesOver = top;
    ringfall::services::Toast::Dismiss();
  }
  // Handled before the check for an action in flight, so the top screen gets the back key even
  // during a load or an animation.
  if (Input::GetKeyDown(KeyCode::Escape))
    if (SceneBase* top = TopScreen()) top->OnBackButtonPressed();
  if (action || actions.empty()) return;
  // Stored in the member before Carry runs, because loads and animation reports arriving in later
  // frames read it to know what they belong to.
  action = std::move(actions.front());
  actions.pop_front();
  Carry(*action);
}

void SceneManager::Complete() {
  action.reset();
  // With the name cleared, a late failure of that load no longer matches and cannot fail a later
  // action.
  loadingName.clear();
}

void SceneManager::Fail(const std::string& why) {
  if (!action) return;
  // Copied because Complete clears the action, and the steps below still need its type.
  const Action failed = *action;
  Debug::LogError("SceneManager: " + NameOf(failed.sceneId) + " could not be opened: " + why);
  Complete();
  if (failed.type != ActionType::OpenPopup) return;
  if (visiblePopups.empty()) {
    // The shield was raised for this popup alone, so it goes too.
    if (SceneShield* s = popupShield.Get()) s->Hide();
    return;
  }
  // The popup that made room for this one comes back.
  Popup* last = visiblePopups.back().Get();
  if (last && !last->gameObject()->activeSelf()) {
    last->gameObject()->SetActive(true);
    // Holds the queue while the old popup animates in; its report then clears this action through
    // OnSceneAnimatedIn. It must be set before AnimateIn, since a popup without an animation
    // reports at once and nothing would clear an action set afterwards.
    action = Request(ActionType::ClosePopup);
    last->AnimateIn();
  }
}

// The argument refers to the member action, which Complete clears, so it must not be read after a
// call that may complete.
void SceneManager::Carry(Action& a) {
  switch (a.type) {
    case ActionType::OpenScene:
    case ActionType::PreloadScene:
      LoadScene(a.sceneId);
      break;
    case ActionType::CloseScene: {
      Scene* scene = nullptr;
      if (a.sceneId == SceneID::END) {
        if (!visibleScenes.empty()) {
          scene = visibleScenes.back().Get();
          // Off the list before it animates out, so the scene below already counts as the top
          // screen.
          visibleScenes.pop_back();
        }
      } else if (SceneBase* s = GetLoadedScene(a.sceneId)) {
        scene = dynamic_cast<Scene*>(s);
        if (scene) std::erase(visibleScenes, ringfall::platform::Ref<Scene>(scene));
      }
      if (scene)
        scene->AnimateOut();
      else
        Complete();
      break;
    }
    case ActionType::CloseScenes: {
      // Scenes go without an out animation here, so the action completes in the same call.
      auto list = visibleScenes;
      visibleScenes.clear();
      for (auto& s : list)
        if (s) ConsumeScene(s.Get());
      Complete();
      break;
    }
    case ActionType::ReloadScene:
      ReloadSceneNow(a.sceneId);
      break;
    case ActionType::ReloadScenes: {
      auto list = visibleScenes;
      visibleScenes.clear();
      // Runs bottom to top, so the reopened scenes stack as before: with Gameplay under Home, an
      // open for Gameplay is queued and then one for Home, both behind requests already waiting.
      // The id is read before ConsumeScene, which may destroy the screen.
      for (auto& s : list) {
        if (!s) continue;
        OpenScene(s->id, {}, SceneOpenType::Additive);
        ConsumeScene(s.Get());
      }
      Complete();
      break;
    }
    case ActionType::OpenPopup: {
      SceneBase* shown = GetLoadedScene(a.sceneId);
      if (shown && shown->gameObject()->activeSelf()) {
        Complete();
      } else if (visiblePopups.empty()) {
        if (SceneShield* s = popupShield.Get()) s->Show(0.7f);
        LoadScene(a.sceneId);
      } else if (Popup* top = visiblePopups.back().Get()) {
        // The covered popup stays in visiblePopups so it can come back later. Loading the new one
        // waits for its report in OnSceneAnimatedOut.
        top->AnimateOut();
      } else {
        // The reference on top is dead, so there is nothing to animate out and the load starts
        // directly.
        visiblePopups.pop_back();
        LoadScene(a.sceneId);
      }
      break;
    }
    case ActionType::ClosePopup:
    case ActionType::ClosePopups: {
      if (visiblePopups.empty()) {
        Complete();
        break;
      }
      Popup* top = visiblePopups.back().Get();
      // Removed before the animation, so an empty list here means the last popup is leaving and
      // the shield can fade along with it. With A under B, closing B leaves A in the list and the
      // shield stays up.
      visiblePopups.pop_back();
      if (visiblePopups.empty())
        if (SceneShield* s = popupShield.Get()) s->Hide();
      if (top)
        top->AnimateOut();
      else
        Complete();
      break;
    }
  }
}

// A screen that is not registered is loaded asynchronously and continues in OnEngineSceneLoaded. A
// parked or covered one is switched on and takes the same path at once, and one already active
// completes the action with nothing done.
void SceneManager::LoadScene(SceneID sceneId) {
  const std::string& name = NameOf(sceneId);
  SceneBase* screen = GetLoadedScene(sceneId);
  if (!screen) {
    auto op = Engine::Current().LoadSceneAsync(name, LoadSceneMode::Additive);
    if (!op || op->failed) {
      Fail(op ? op->error : "there is no such scene");
      return;
    }
    loadingName = name;
    // The callback is stored inside the operation, so a shared pointer captured here would make
    // the operation keep itself alive.
    std::weak_ptr<AsyncOperation> weak = op;
    op->completed.push_back([this, weak, name] {
      auto done = weak.lock();
      if (done && done->failed && loadingName == name) Fail(done->error);
    });
    return;
  }
  if (screen->gameObject()->activeSelf()) {
    Complete();
    return;
  }
  screen->gameObject()->SetActive(true);
  OnSceneLoaded(screen);
}

// The first match in root order wins, and a root's own component comes before those of its
// children.
SceneBase* SceneManager::GetScene(const std::vector<GameObject*>& roots) {
  for (GameObject* r : roots) {
    if (auto* s = r->GetComponent<SceneBase>()) return s;
    if (auto* s = r->GetComponentInChildren<SceneBase>(true)) return s;
  }
  return nullptr;
}

SceneBase* SceneManager::GetLoadedScene(SceneID sceneId) const {
  auto it = scenes.find(NameOf(sceneId));
  if (it == scenes.end()) return nullptr;
  SceneBase* s = it->second.Get();
  // An entry may outlast its object. A dead one counts as not loaded, so LoadScene fetches a fresh
  // copy.
  return s && !s->gameObject()->IsDestroyed() ? s : nullptr;
}

void SceneManager::Register(SceneBase* screen, const std::string& name) {
  screen->gameObject()->SetName(name);
  scenes[name] = screen;
}

void SceneManager::Unregister(SceneBase* screen) {
  for (auto it = scenes.begin(); it != scenes.end(); ++it)
    if (it->second.Get() == screen) {
      scenes.erase(it);
      return;
    }
}

void SceneManager::MoveUnder(SceneBase* screen, Transform* parent) {
  if (parent) screen->transform()->SetParent(parent, false);
}

// Clears both lists, so callers need not know whether the screen is a scene or a popup.
void SceneManager::RemoveFromLists(SceneBase* screen) {
  std::erase_if(visibleScenes, [&](const auto& s) { return s.Get() == screen; });
  std::erase_if(visiblePopups, [&](const auto& p) { return p.Get() == screen; });
}

void SceneManager::OnEngineSceneLoaded(const SceneInfo& info, const std::vector<GameObject*>& roots) {
  SceneBase* screen = GetScene(roots);
  if (!screen) {
    // A screen's scene without its screen: nothing can be shown, so let the
    // queue go on rather than wait for a report that never comes.
    if (action && info.name == loadingName) {
      Fail("its scene has no screen component");
      Engine::Current().UnloadSceneAsync(info.name);
    }
    return;
  }
  Register(screen, info.name);
  // The wait is over, so the load's completion callback can no longer fail this action.
  if (info.name == loadingName) loadingName.clear();
  OnSceneLoaded(screen);
  // An open, preload or reload has moved the screen out by now, leaving only the scene it arrived
  // in.
  if (Engine::Current().GetSceneByName(info.name)) Engine::Current().UnloadSceneAsync(info.name);
}

// Reached by freshly loaded screens and by kept ones that LoadScene switched back on; the action
// in flight decides where the screen goes.
void SceneManager::OnSceneLoaded(SceneBase* screen) {
  if (!action) return;
  Action& a = *action;
  switch (a.type) {
    case ActionType::OpenScene: {
      // Single clears the other open scenes without animation before the new one is inserted, so
      // it ends up alone in the list.
      if (a.openType == SceneOpenType::Single) {
        auto list = visibleScenes;
        visibleScenes.clear();
        for (auto& s : list)
          if (s && s.Get() != screen) ConsumeScene(s.Get());
      }
      MoveUnder(screen, SceneNode());
      screen->id = a.sceneId;
      // ListPlaceOf reads the id and the sibling positions, so the move and the id have to come
      // first.
      if (auto* s = dynamic_cast<Scene*>(screen)) visibleScenes.insert(visibleScenes.begin() + ListPlaceOf(s), s);
      FinishWithData(screen, a.data);
      break;
    }
    case ActionType::PreloadScene:
      // Parked without Init or AnimateIn. A later open finds it in the map and only has to switch
      // it on.
      MoveUnder(screen, PoolNode());
      screen->gameObject()->SetActive(false);
      screen->id = a.sceneId;
      Complete();
      break;
    case ActionType::ReloadScene: {
      MoveUnder(screen, SceneNode());
      screen->transform()->SetSiblingIndex(a.siblingIndex);
      screen->id = a.sceneId;
      if (auto* s = dynamic_cast<Scene*>(screen)) {
        // Clamped because the list may have shrunk while the copy loaded: a remembered place of 2
        // with one scene left becomes 1.
        int at = std::min(std::max(a.index, 0), static_cast<int>(visibleScenes.size()));
        visibleScenes.insert(visibleScenes.begin() + at, s);
      }
      FinishWithData(screen, a.data);
      break;
    }
    case ActionType::OpenPopup:
      MoveUnder(screen, PopupNode());
      screen->id = a.sceneId;
      if (auto* p = dynamic_cast<Popup*>(screen)) visiblePopups.push_back(p);
      FinishWithData(screen, a.data);
      break;
    default:
      break;
  }
}

// With Gameplay and the shop open, Home gets place 1, giving Gameplay, Home, shop. Other screens,
// and Home without a gameplay screen, go on top.
int SceneManager::ListPlaceOf(Scene* opened) {
  const int top = static_cast<int>(visibleScenes.size());
  if (opened->id != SceneID::Home) return top;
  // Home is the title of the game under it: it lies directly over the gameplay
  // screen, under a screen already over the game (the shop a skin was chosen
  // in while the new game loads), never above it.
  for (int i = 0; i < top; ++i) {
    Scene* s = visibleScenes[static_cast<size_t>(i)].Get();
    if (!s || s->id != SceneID::Gameplay) continue;
    // Moving Home to the end first keeps its old slot from skewing the count. With Home at 0 and
    // Gameplay at 1, Gameplay drops to 0 and Home is then set to 1, directly over it.
    opened->transform()->SetAsLastSibling();
    opened->transform()->SetSiblingIndex(s->transform()->GetSiblingIndex() + 1);
    return i + 1;
  }
  return top;
}

void SceneManager::FinishWithData(SceneBase* screen, const std::any& data) {
  // No error crosses a screen's boundary: a screen that fails to start is
  // closed, and the queue goes on.
  try {
    screen->Init(data);
    // May report at once and so complete the action that owns the data; nothing may use the data
    // after this call.
    screen->AnimateIn();
  } catch (const std::exception& e) {
    // Has to precede Fail, which looks at the popup list to decide whether to hide the shield or
    // bring back the popup below.
    RemoveFromLists(screen);
    Unregister(screen);
    Destroy(screen->gameObject());
    Fail(std::string("its screen failed to start: ") + e.what());
  }
}

void SceneManager::ReloadSceneNow(SceneID sceneId) {
  SceneBase* screen = GetLoadedScene(sceneId);
  if (!screen || !screen->gameObject()->activeSelf()) {
    Complete();
    return;
  }
  // A screen that survives closing is reloaded in place: it gets the new data, with no load and no
  // animation.
  if (screen->AliveAfterClose()) {
    screen->Init(action->data);
    Complete();
    return;
  }
  // The new copy goes back where this one was: in the list and among its siblings.
  action->siblingIndex = screen->transform()->GetSiblingIndex();
  action->index = 0;
  for (size_t i = 0; i < visibleScenes.size(); ++i)
    if (visibleScenes[i].Get() == screen) action->index = static_cast<int>(i);
  RemoveFromLists(screen);
  // Without this the lookup in LoadScene could still find the old copy instead of loading a new
  // one.
  Unregister(screen);
  Destroy(screen->gameObject());
  LoadScene(sceneId);
}

// Parks or destroys a screen that is done with. It leaves the visible lists alone, so callers take
// the screen out of them first. A parked screen stays registered, which is how a later open finds
// it.
void SceneManager::ConsumeScene(SceneBase* screen) {
  if (!screen) return;
  if (screen->AliveAfterClose()) {
    screen->gameObject()->SetActive(false);
    MoveUnder(screen, PoolNode());
  } else {
    Unregister(screen);
    Destroy(screen->gameObject());
  }
}

// Ends opens and reloads, and also a popup close whose last step is the popup below coming back
// in.
void SceneManager::OnSceneAnimatedIn(SceneBase*) { Complete(); }

void SceneManager::OnSceneAnimatedOut(SceneBase* screen) {
  if (!action) return;
  switch (action->type) {
    case ActionType::CloseScene:
      ConsumeScene(screen);
      Complete();
      break;
    case ActionType::OpenPopup:
      // Only hidden, not consumed: it remains in the list under the popup about to load.
      if (screen) screen->gameObject()->SetActive(false);
      LoadScene(action->sceneId);
      break;
    case ActionType::ClosePopup:
      ConsumeScene(screen);
      if (!visiblePopups.empty()) {
        Popup* last = visiblePopups.back().Get();
        if (last) {
          last->gameObject()->SetActive(true);
          // The action stays in flight until this popup reports in, so the next request waits for
          // it.
          last->AnimateIn();
          break;
        }
      }
      Complete();
      break;
    case ActionType::ClosePopups: {
      ConsumeScene(screen);
      // Only the top popup animated out; those below were hidden already and are consumed
      // directly.
      auto rest = visiblePopups;
      visiblePopups.clear();
      for (auto& p : rest)
        if (p) ConsumeScene(p.Get());
      // Carry hides the shield only when the closing popup was the last in the list, so with
      // others beneath it the shield goes here.
      if (SceneShield* s = popupShield.Get()) s->Hide();
      Complete();
      break;
    }
    default:
      break;
  }
}

// A null result is fine for MoveUnder, which then leaves the screen where it is.
Transform* SceneManager::SceneNode() const { return sceneNode ? sceneNode->transform() : nullptr; }
Transform* SceneManager::PopupNode() const { return popupNode ? popupNode->transform() : nullptr; }
Transform* SceneManager::PoolNode() const { return poolNode ? poolNode->transform() : nullptr; }

}  // namespace Velmar
