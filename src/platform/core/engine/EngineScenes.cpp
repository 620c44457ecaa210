// Engine scenes: named builders, asynchronous loads and unloads, and the
// scene-loaded notification.
#include <exception>

#include "platform/core/Engine.h"
#include "platform/log/Debug.h"

namespace ringfall::platform {

// Load and unload requests are queued and answered with an operation to wait on. ProcessSceneLoads
// takes the loads that are due: it clears the old scenes in Single mode, adds the new one, runs
// its builder, marks the operation done, and then tells the listeners and the completion
// callbacks. Handle 1 is an unnamed fallback scene, put back whenever no other scene is left.
void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  if (!builders_.count(name)) {
    Debug::LogError("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName = name;
  // Stamped with the next frame's number, so the scene is not built inside the frame that asked
  // for it.
  pendingLoads_.push_back({name, mode, op, NextFrameNumber()});
  return op;
}

std::shared_ptr<AsyncOperation> Engine::UnloadSceneAsync(const std::string& name) {
  const SceneInfo* s = GetSceneByName(name);
  if (!s || s->handle == kDontDestroyOnLoadScene) {
    Debug::LogWarning("Unload: scene '" + name + "' is not loaded");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName = name;
  op->sceneHandle = s->handle;
  pendingUnloads_.push_back({s->handle, op});
  return op;
}

const SceneInfo* Engine::GetSceneByName(const std::string& name) const {
  for (auto& s : scenes_)
    if (s.name == name && s.handle != kDontDestroyOnLoadScene) return &s;
  return nullptr;
}

const SceneInfo* Engine::GetScene(int handle) const {
  for (auto& s : scenes_)
    if (s.handle == handle) return &s;
  return nullptr;
}

// Leaves out the DontDestroyOnLoad entry, which is in the list from the engine's start.
int Engine::sceneCount() const { return static_cast<int>(scenes_.size()) - 1; }

std::vector<GameObject*> Engine::SceneRoots(int handle) const {
  std::vector<GameObject*> roots;
  // Roots marked for destruction stay registered until the flush, so they are skipped here.
  for (GameObject* o : objects_)
    if (o && o->scene() == handle && !o->transform()->parent() && !o->IsDestroyed()) roots.push_back(o);
  return roots;
}

int Engine::AddSceneLoadedListener(SceneLoadedListener fn) {
  int id = nextListenerId_++;
  sceneLoadedListeners_.emplace_back(id, std::move(fn));
  return id;
}

void Engine::RemoveSceneLoadedListener(int id) {
  std::erase_if(sceneLoadedListeners_, [&](auto& p) { return p.first == id; });
}

void Engine::UnloadSceneNow(int handle) {
  for (GameObject* r : SceneRoots(handle)) Destroy(r);
  // Flushes at once, so the objects are gone before their scene's entry is.
  FlushDestroyed();
  std::erase_if(scenes_, [&](const SceneInfo& s) { return s.handle == handle; });
  if (activeScene_ == handle) {
    activeScene_ = 1;
    // The last scene in the list wins: with 2, 3 and 4 loaded, unloading an active 4 makes 3
    // active.
    for (auto& s : scenes_)
      if (s.handle != kDontDestroyOnLoadScene) activeScene_ = s.handle;
    if (!GetScene(activeScene_)) {
      scenes_.push_back({1, "", true});
      activeScene_ = 1;
    }
  }
  if (creationScene_ == handle) creationScene_ = activeScene_;
}

void Engine::ProcessSceneLoads() {
  std::vector<PendingLoad> ready;
  std::vector<PendingLoad> later;
  // Due loads are moved out first, so a builder or listener that asks for another load adds to a
  // list this loop is not walking.
  for (auto& p : pendingLoads_) (p.readyFrame <= frameCount_ ? ready : later).push_back(std::move(p));
  pendingLoads_ = std::move(later);
  for (auto& p : ready) {
    if (p.mode == LoadSceneMode::Single) {
      // Handles are copied because UnloadSceneNow edits scenes_.
      std::vector<int> old;
      for (auto& s : scenes_)
        if (s.handle != kDontDestroyOnLoadScene) old.push_back(s.handle);
      for (int h : old) UnloadSceneNow(h);
    }
    int handle = nextSceneHandle_++;
    scenes_.push_back({handle, p.name, true});
    if (p.mode == LoadSceneMode::Single || activeScene_ == 1) {
      // Unloading the last old scene brought the fallback back; the new scene takes its place. An
      // additive load over the fallback becomes active too, but leaves it in the list.
      if (p.mode == LoadSceneMode::Single) std::erase_if(scenes_, [](const SceneInfo& s) { return s.handle == 1; });
      activeScene_ = handle;
    }
    int saved = creationScene_;
    creationScene_ = handle;
    std::string error;
    try {
      builders_[p.name]();
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "unknown error";
    }
    // If creation pointed at the fallback and that is now gone, it moves to the active scene;
    // otherwise the earlier target returns.
    creationScene_ = saved == 1 && !GetScene(1) ? activeScene_ : saved;
    // Set before any callback runs, and on failure as well, so routines waiting on the operation
    // always wake; failed and error tell the outcome.
    p.op->isDone = true;
    p.op->sceneHandle = handle;
    if (!error.empty()) {
      // A half-built scene is of no use to anyone: take it away again.
      Debug::LogError("Scene '" + p.name + "' failed to build: " + error);
      // After a failed Single load no other scene is left, so this also restores the fallback.
      UnloadSceneNow(handle);
      p.op->failed = true;
      p.op->error = "its scene failed to build: " + error;
      p.op->sceneHandle = 0;
    } else {
      // The scene info and the listeners are copied, since a listener may load or unload scenes or
      // remove itself.
      const SceneInfo info = *GetScene(handle);
      std::vector<GameObject*> roots = SceneRoots(handle);
      auto listeners = sceneLoadedListeners_;
      for (auto& listener : listeners)
        Guarded("a scene-loaded listener", nullptr, [&] { listener.second(info, roots); });
    }
    // Moved out so that each callback runs once; they run after a failed load too.
    auto done = std::move(p.op->completed);
    for (auto& fn : done) Guarded("a scene load's completion", nullptr, fn);
  }
}

const SceneInfo* Engine::GetSceneAt(int index) const {
  int i = 0;
  for (auto& s : scenes_) {
    if (s.handle == kDontDestroyOnLoadScene) continue;
    // Counts only the scenes that are not skipped: with handles 2 and 5 loaded, index 1 gives 5
    // and index 2 gives null.
    if (i++ == index) return &s;
  }
  return nullptr;
}

}  // namespace ringfall::platform
