#pragma once
// The one instance of a service component T, found in the loaded scenes or made
// on first use. Once the application quits or the instance's object is destroyed,
// Instance answers null for the rest of the run. On quitting that is the rule
// (what still runs in the quit's frame asks and does without); an instance gone
// while the game plays on is a fault, and each call then warns.
#include <mutex>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/TypeName.h"
#include "platform/log/Debug.h"

namespace Velmar {

template <class T>
class Singleton : public ringfall::platform::MonoBehaviour {
 public:
  static T* Instance() {
    State& s = state();
    s.SyncWithRun();
    if (s.m_ShuttingDown) {
      if (!ringfall::platform::Engine::Current().QuitRequested())
        ringfall::platform::Debug::LogWarning("[Singleton] Instance '" + ringfall::platform::QualifiedTypeName<T>() +
                                              "' already destroyed. Returning null.");
      return nullptr;
    }
    // Found or made once; asked for many times a frame.
    if (T* t = s.m_Instance.Get()) return t;
    std::lock_guard<std::mutex> lock(s.m_Lock);
    if (!s.m_Instance) {
      s.m_Instance = ringfall::platform::FindObjectOfType<T>();
    }
    if (!s.m_Instance) {
      auto* obj = ringfall::platform::CreateObject();
      T* t = obj->template AddComponent<T>();
      s.m_Instance = t;
      obj->SetName(ringfall::platform::QualifiedTypeName<T>() + " (Singleton)");
      ringfall::platform::DontDestroyOnLoad(obj);
    }
    return s.m_Instance.Get();
  }

  // The instance if one has been made or loaded in this run, else null: never
  // makes one, never warns, and is safe to call before the engine exists.
  static T* Existing() {
    if (!ringfall::platform::Engine::HasCurrent()) return nullptr;
    State& s = state();
    s.SyncWithRun();
    if (s.m_ShuttingDown) return nullptr;
    if (T* t = s.m_Instance.Get()) return t;
    std::lock_guard<std::mutex> lock(s.m_Lock);
    if (!s.m_Instance) s.m_Instance = ringfall::platform::FindObjectOfType<T>();
    return s.m_Instance.Get();
  }

  // True once Instance answers null for the rest of the run.
  static bool IsShuttingDown() {
    state().SyncWithRun();
    return state().m_ShuttingDown;
  }

  void OnApplicationQuit() override { MarkShutDown(); }
  void OnDestroy() override { MarkShutDown(); }

 private:
  struct State {
    bool m_ShuttingDown = false;
    std::mutex m_Lock;
    ringfall::platform::Ref<T> m_Instance;
    const ringfall::platform::Engine* run = nullptr;
    uint64_t runId = 0;
    // A new engine is a new run of the game: start again from nothing.
    void SyncWithRun() {
      auto& e = ringfall::platform::Engine::Current();
      if (run != &e || runId != e.RunId()) {
        run = &e;
        runId = e.RunId();
        m_ShuttingDown = false;
        m_Instance = nullptr;
      }
    }
  };
  static State& state() {
    static State s;
    return s;
  }
  void MarkShutDown() {
    State& s = state();
    s.SyncWithRun();
    s.m_ShuttingDown = true;
  }
};

}  // namespace Velmar

namespace ringfall {
using Velmar::Singleton;
}
