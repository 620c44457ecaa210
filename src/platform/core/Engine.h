#pragma once
// The engine: owns every object, runs the frame loop, loads engine scenes and
// holds the per-run services (time, input, resources, tweens, routines, store).
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"

namespace ringfall::platform {

class Resources;
class TweenManager;
class RoutineScheduler;
class KeyValueStore;

// The most game time one frame may advance: a real-time backend's frame time is
// clamped to it, so game time keeps pace with the wall clock down to 4 frames a
// second, and a long stall (a dragged window, a debugger) does not throw the
// game forward by more than this.
inline constexpr double kMaxFrameTime = 0.25;
inline double ClampFrameTime(double seconds) {
  return seconds < 0.0 ? 0.0 : seconds > kMaxFrameTime ? kMaxFrameTime : seconds;
}

struct EngineOptions {
  uint32_t seed = 0;                   // 0: seed from the clock
  std::filesystem::path dataDir;       // empty: the default data folder
  double fixedFrameTime = 1.0 / 60.0;  // headless frame time; ignored by real-time backends
  bool headless = true;
  int screenWidth = 1080, screenHeight = 1920;
};

// What a backend gives the frame loop: input, frame time, drawing, quitting.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual void Attach(Engine&) {}
  // Feed this frame's raw input events into `input`.
  virtual void PollInput(InputState& input) = 0;
  // Seconds since the previous frame (headless: the fixed frame time).
  virtual double FrameDelta(double targetFrameTime) = 0;
  // Draw and present the frame; mix sound.
  virtual void Present(Engine&) {}
  virtual bool QuitRequested() const { return false; }
  // Whether the app can end itself: a page in a browser cannot (there is no app to quit).
  virtual bool CanQuit() const { return true; }
  virtual bool IsHeadless() const { return true; }
  // Whether the engine smooths this backend's frame times for smoothDeltaTime
  // (a window's clock jitters; headless frame times are exact).
  virtual bool SmoothsFrameTime() const { return !IsHeadless(); }
};

// No window, no sound; input comes from a script of events keyed by frame number.
class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(double frameTime = 1.0 / 60.0) : frameTime_(frameTime) {}
  void PollInput(InputState& input) override;
  double FrameDelta(double) override { return frameTime_; }
  bool CanQuit() const override { return canQuit; }
  // False: the run stands in for a page in a browser, which cannot quit.
  bool canQuit = true;

  // Scripted input: each call takes effect at the start of frame `frame` (0-based).
  HeadlessBackend& TouchDown(int frame, int finger, Vector2 pos);
  HeadlessBackend& TouchMove(int frame, int finger, Vector2 pos);
  HeadlessBackend& TouchUp(int frame, int finger, Vector2 pos);
  HeadlessBackend& Key(int frame, KeyCode key, bool down);
  void SetFrameTime(double t) { frameTime_ = t; }

 private:
  struct Event {
    int frame;
    int kind;  // 0 down, 1 move, 2 up, 3 key down, 4 key up
    int finger;
    Vector2 pos;
    KeyCode key;
  };
  std::vector<Event> events_;
  int frame_ = 0;
  double frameTime_;
};

struct SceneInfo {
  int handle = 0;
  std::string name;
  bool isLoaded = false;
};

// Progress of a scene load or unload; done on a later frame than the request.
struct AsyncOperation {
  bool isDone = false;
  // A load whose builder failed: done, with nothing loaded, and why.
  bool failed = false;
  std::string error;
  std::string sceneName;
  int sceneHandle = 0;
  std::vector<std::function<void()>> completed;
};

enum class LoadSceneMode { Single, Additive };

// A per-run service of the engine layer (sound, physics) that the engine owns
// without knowing it: made on first use by its own code, kept by the engine and
// destroyed with it, after every object.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {}, std::unique_ptr<Backend> backend = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  // One frame. The order is fixed:
  //  1. backend input -> Input          2. finished scene loads: build, notify
  //  3. Start of new components          4. Update, in creation order
  //  5. tweens, routines, delayed calls  6. LateUpdate
  //  7. physics in fixed 0.02 s steps     8. end of frame: destruction, unloads, end-of-frame hooks
  //  9. backend draws and mixes sound
  void Tick();
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
  bool QuitRequested() const;
  void RequestQuit();           // Application.Quit: OnApplicationQuit is sent, the loop ends
  void SetPaused(bool paused);  // OnApplicationPause to every component

  // Objects.
  GameObject* CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                          Transform* parent = nullptr);
  void Destroy(GameObject* obj, float delay = 0.f);
  void Destroy(Component* c, float delay = 0.f);
  void DontDestroyOnLoad(GameObject* obj);
  size_t ObjectCount() const { return objects_.size() - holes_; }
  template <class F>
  void ForEachObject(F&& f) const {
    for (GameObject* o : objects_)
      if (o) f(o);
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (GameObject* o : objects_) {
      if (!o || o->IsTemplate() || o->IsDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (GameObject* o : objects_) {
      if (!o || o->IsTemplate() || o->IsDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
      for (T* t : o->GetComponents<T>()) out.push_back(t);
    }
    return out;
  }
  GameObject* Find(std::string_view name) const;

  // Engine scenes.
  using SceneBuilder = std::function<void()>;
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const { return builders_.count(name) != 0; }
  // Null (and an error logged) when no scene of that name is registered.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Additive);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
  const SceneInfo* GetSceneByName(const std::string& name) const;
  const SceneInfo* GetScene(int handle) const;
  // The loaded scenes, 0 to sceneCount() - 1, in the order they were loaded.
  const SceneInfo* GetSceneAt(int index) const;
  int sceneCount() const;
  int activeScene() const { return activeScene_; }
  std::vector<GameObject*> SceneRoots(int handle) const;
  using SceneLoadedListener = std::function<void(const SceneInfo&, const std::vector<GameObject*>& roots)>;
  int AddSceneLoadedListener(SceneLoadedListener fn);
  void RemoveSceneLoadedListener(int id);

  // Services of this run.
  InputState& input() { return input_; }
  Backend& backend() { return *backend_; }
  HeadlessBackend* headless() { return dynamic_cast<HeadlessBackend*>(backend_.get()); }
  Resources& resources() { return *resources_; }
  TweenManager& tweens() { return *tweens_; }
  RoutineScheduler& routines() { return *routines_; }
  KeyValueStore& store() { return *store_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  const EngineOptions& options() const { return options_; }
  uint32_t seed() const { return seed_; }
  // Distinct for every engine made in this process.
  uint64_t RunId() const { return runId_; }

  // Delayed calls, dropped when `owner` is destroyed first. Real-time ones ignore the time scale.
  void Invoke(const Object* owner, float delay, std::function<void()> fn, bool realtime = false);
  // Hooks for engine modules (physics, audio): called every fixed step / at the end of every frame.
  int AddFixedStepHook(std::function<void(float)> fn);
  int AddEndOfFrameHook(std::function<void()> fn);
  void RemoveHook(int id);

  // Engine modules, at most one of each type. Null until one is set.
  template <class T>
  T* FindModule() const {
    for (const auto& [type, module] : modules_)
      if (type == std::type_index(typeid(T))) return static_cast<T*>(module.get());
    return nullptr;
  }
  // Keeps `module` as this engine's T (destroying the one it had) and returns it.
  // Modules are destroyed when the engine is, after every object, newest first.
  template <class T>
  T& SetModule(std::unique_ptr<T> module) {
    static_assert(std::is_base_of_v<EngineModule, T>);
    T& kept = *module;
    for (auto& [type, slot] : modules_)
      if (type == std::type_index(typeid(T))) {
        std::unique_ptr<EngineModule> old = std::exchange(slot, std::move(module));
        return kept;
      }
    modules_.emplace_back(std::type_index(typeid(T)), std::move(module));
    return kept;
  }

  // Time.
  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float smoothDeltaTime() const { return smoothDeltaTime_; }
  float time() const { return static_cast<float>(time_); }
  float unscaledTime() const { return static_cast<float>(unscaledTime_); }
  double realtimeSinceStartup() const { return realtime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s; }
  int frameCount() const { return frameCount_; }
  // True while a frame is stepped (from its input to its end, before it is drawn).
  bool InTick() const { return inTick_; }
  // The number of the frame that runs next, or the one running now.
  int NextFrameNumber() const { return inTick_ ? frameCount_ + 1 : frameCount_; }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  static constexpr float kFixedDeltaTime = 0.02f;

  // Lifecycle bookkeeping, called by GameObject/Behaviour.
  void OnComponentAttached(Component* c);
  void OnActiveChanged(GameObject* root);
  void OnEnabledChanged(Behaviour* b);
  int CreationScene() const { return creationScene_; }
  void MoveToScene(GameObject* obj, int scene);

  // Template space: objects created inside `fn` live outside every scene and get
  // no lifecycle calls (used by Resources to build prototypes).
  GameObject* BuildTemplate(const std::function<GameObject*()>& fn);

 private:
  // A frame-list entry; `c` may only be used after `h` is checked alive.
  struct Entry {
    Component* c;
    ObjectHandle h;
    uint64_t seq;
  };
  struct DelayedDestroy {
    double when;
    ObjectHandle h;
  };
  struct DelayedCall {
    double when;
    bool realtime;
    bool hasOwner;
    ObjectHandle owner;
    std::function<void()> fn;
  };
  struct PendingLoad {
    std::string name;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> op;
    int readyFrame;
  };
  struct PendingUnload {
    int handle;
    std::shared_ptr<AsyncOperation> op;
  };

  void Register(GameObject* obj);
  void Unregister(GameObject* obj);
  void StartRunning(Component* c);
  void StopRunning(Component* c);
  void ActivateTree(GameObject* obj);
  void DeactivateTree(GameObject* obj);
  void ProcessSceneLoads();
  void FlushDestroyed();
  void DestroyNow(GameObject* obj);
  void DestroyComponentNow(Component* c);
  void CallStarts();
  void CallUpdates(bool late);
  void RunDelayedCalls();
  void StepPhysics();
  void UnloadSceneNow(int handle);
  // Runs a callback of the game's; an error it throws is logged with what was
  // running and on which object, and the frame goes on.
  template <class F>
  void Guarded(const char* what, const Object* owner, F&& f);
  void ReportCallbackError(const char* what, const Object* owner, const char* error);
  static void InsertSorted(std::vector<Entry>& list, Component* c);
  void CompactObjects();

  EngineOptions options_;
  std::unique_ptr<Backend> backend_;
  detail::ObjectTable table_;
  Engine* previousEngine_ = nullptr;

  std::vector<GameObject*> objects_;  // every live object in creation order, owned; null = freed slot
  size_t holes_ = 0;
  std::vector<Entry> updateList_, lateList_, pendingStart_;
  std::vector<Entry> updateScratch_;  // CallUpdates' copy of a list
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<DelayedCall> delayedCalls_;
  uint64_t nextSequence_ = 1;
  int lifecycleSuspended_ = 0;

  std::unordered_map<std::string, SceneBuilder> builders_;
  std::vector<SceneInfo> scenes_;
  std::vector<PendingLoad> pendingLoads_;
  std::vector<PendingUnload> pendingUnloads_;
  std::vector<std::pair<int, SceneLoadedListener>> sceneLoadedListeners_;
  std::vector<std::pair<int, std::function<void(float)>>> fixedHooks_;
  std::vector<std::pair<int, std::function<void()>>> endOfFrameHooks_;
  int nextListenerId_ = 1;
  int nextSceneHandle_ = 2;
  int activeScene_ = 1;
  int creationScene_ = 1;

  InputState input_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<KeyValueStore> store_;
  std::vector<std::pair<std::type_index, std::unique_ptr<EngineModule>>> modules_;
  std::filesystem::path dataDir_;
  uint32_t seed_ = 0;
  uint64_t runId_ = 0;

  float deltaTime_ = 0, unscaledDeltaTime_ = 0, smoothDeltaTime_ = 1.f / 60.f;
  double time_ = 0, unscaledTime_ = 0, realtime_ = 0, physicsAccumulator_ = 0;
  float timeScale_ = 1.f;
  int frameCount_ = 0;
  int targetFrameRate_ = 60;
  bool quitRequested_ = false;
  bool quitSent_ = false;
  bool inTick_ = false;
};

template <class F>
void Engine::Guarded(const char* what, const Object* owner, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ReportCallbackError(what, owner, e.what());
  } catch (...) {
    ReportCallbackError(what, owner, "an exception of an unknown type");
  }
}

// Free functions in the engine's usual spelling, on the running engine.
GameObject* CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
// Copies the component's object and returns the matching component of the copy.
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr) {
  if (!component) return nullptr;
  GameObject* copy = Instantiate(component->gameObject(), parent);
  return copy ? copy->template GetComponent<T>() : nullptr;
}
void Destroy(GameObject* obj, float delay = 0.f);
void Destroy(Component* c, float delay = 0.f);
void DontDestroyOnLoad(GameObject* obj);
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return Engine::Current().FindObjectOfType<T>(includeInactive);
}

class Time {
 public:
  static float deltaTime() { return Engine::Current().deltaTime(); }
  static float unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime(); }
  static float smoothDeltaTime() { return Engine::Current().smoothDeltaTime(); }
  static float time() { return Engine::Current().time(); }
  static float unscaledTime() { return Engine::Current().unscaledTime(); }
  static float realtimeSinceStartup() { return static_cast<float>(Engine::Current().realtimeSinceStartup()); }
  static int frameCount() { return Engine::Current().frameCount(); }
  static float fixedDeltaTime() { return Engine::kFixedDeltaTime; }
};

class Application {
 public:
  static int targetFrameRate() { return Engine::Current().targetFrameRate(); }
  static void SetTargetFrameRate(int fps) { Engine::Current().SetTargetFrameRate(fps); }
  static std::string persistentDataPath() { return Engine::Current().dataDir().string(); }
  static void Quit() { Engine::Current().RequestQuit(); }
  static bool canQuit() { return Engine::Current().backend().CanQuit(); }
  static bool isHeadless() { return Engine::Current().backend().IsHeadless(); }
  // Device::OpenURL: http, https and market addresses only.
  static bool OpenURL(const std::string& address);
  // The package identifier of the app (a build setting).
  static std::string identifier();
};

}  // namespace ringfall::platform
