#pragma once
// Named resources of the running game: object templates (prototype trees kept
// outside every scene), and shared assets (materials, sprites, clips, text).
// Content code registers them; game code loads them by path.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/GameObject.h"

namespace ringfall::platform {

// A text resource (a designer table, a JSON document).
struct TextAsset {
  std::string name;
  std::string text;
};

class Resources {
 public:
  using TemplateBuilder = std::function<GameObject*()>;

  // A template is built on first use; the builder creates and returns the root.
  void RegisterTemplate(const std::string& path, TemplateBuilder builder);
  // Any shared asset of type T (Material, Sprite, AudioClip, TextAsset, ...).
  template <class T>
  void Add(const std::string& path, std::shared_ptr<T> asset) {
    assets_[Key{std::type_index(typeid(T)), path}] = std::move(asset);
  }
  // Lazily made asset: built on first load.
  template <class T>
  void AddFactory(const std::string& path, std::function<std::shared_ptr<T>()> make) {
    factories_[Key{std::type_index(typeid(T)), path}] = [make = std::move(make)]() -> std::shared_ptr<void> {
      return make();
    };
  }

  // The template at `path`, or null when there is none.
  GameObject* LoadTemplate(const std::string& path);
  template <class T>
  T* LoadAsset(const std::string& path) {
    Key k{std::type_index(typeid(T)), path};
    auto it = assets_.find(k);
    if (it == assets_.end()) {
      auto f = factories_.find(k);
      if (f == factories_.end()) return nullptr;
      auto made = f->second();
      it = assets_.emplace(k, std::move(made)).first;
    }
    return static_cast<T*>(it->second.get());
  }
  template <class T>
  std::shared_ptr<T> LoadShared(const std::string& path) {
    if (!LoadAsset<T>(path)) return nullptr;
    return std::static_pointer_cast<T>(assets_[Key{std::type_index(typeid(T)), path}]);
  }
  // Lets go of the assets of type T that were made by a factory and that nothing
  // holds any more: the next load makes them again. (Only for types every user
  // holds by LoadShared, such as sprites.)
  template <class T>
  void ReleaseUnused() {
    const std::type_index type(typeid(T));
    std::erase_if(assets_, [&](const auto& a) {
      return a.first.type == type && a.second.use_count() == 1 && factories_.count(a.first) > 0;
    });
  }
  bool HasTemplate(const std::string& path) const { return builders_.count(path) || templates_.count(path); }
  // Paths of templates registered under `folder` + "/".
  std::vector<std::string> TemplatesIn(const std::string& folder) const;

  // Static access on the running engine, in the engine's usual spelling.
  // Load<GameObject> gives a template; any other T an asset.
  template <class T>
  static T* Load(const std::string& path);

 private:
  struct Key {
    std::type_index type;
    std::string path;
    bool operator==(const Key& o) const { return type == o.type && path == o.path; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return k.type.hash_code() ^ std::hash<std::string>()(k.path); }
  };
  std::unordered_map<std::string, TemplateBuilder> builders_;
  std::unordered_map<std::string, GameObject*> templates_;
  std::unordered_map<Key, std::shared_ptr<void>, KeyHash> assets_;
  std::unordered_map<Key, std::function<std::shared_ptr<void>()>, KeyHash> factories_;
};

}  // namespace ringfall::platform

#include "platform/core/Engine.h"

namespace ringfall::platform {
template <class T>
T* Resources::Load(const std::string& path) {
  if constexpr (std::is_same_v<T, GameObject>)
    return Engine::Current().resources().LoadTemplate(path);
  else
    return Engine::Current().resources().LoadAsset<T>(path);
}
}  // namespace ringfall::platform
