#include "platform/io/KeyValueStore.h"

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/io/Files.h"
#include "platform/log/Debug.h"

namespace ringfall::platform {

using nlohmann::json;

KeyValueStore::KeyValueStore(std::filesystem::path file) : file_(std::move(file)) { Load(); }

void KeyValueStore::Load() {
  if (file_.empty() || !Files::Exists(file_)) return;
  auto text = Files::ReadText(file_, 16u << 20);
  bool ok = false;
  if (text) {
    json doc = json::parse(*text, nullptr, false);
    if (doc.is_object()) {
      ok = true;
      auto readSection = [&](const char* name, auto convert) {
        auto it = doc.find(name);
        if (it == doc.end()) return;
        if (!it->is_object()) {
          ok = false;
          return;
        }
        for (auto& [k, v] : it->items()) {
          if (!convert(k, v)) ok = false;
        }
      };
      readSection("ints", [&](const std::string& k, const json& v) {
        if (!v.is_number_integer()) return false;
        values_[k] = v.get<int>();
        return true;
      });
      readSection("floats", [&](const std::string& k, const json& v) {
        if (!v.is_number()) return false;
        values_[k] = v.get<float>();
        return true;
      });
      readSection("strings", [&](const std::string& k, const json& v) {
        if (!v.is_string()) return false;
        values_[k] = v.get<std::string>();
        return true;
      });
    }
  }
  if (!ok) {
    values_.clear();
    Debug::LogWarning("The settings file " + file_.string() + " is unreadable; starting with defaults");
  }
}

bool KeyValueStore::Save() {
  if (file_.empty()) return true;
  json doc = {{"ints", json::object()}, {"floats", json::object()}, {"strings", json::object()}};
  for (auto& [k, v] : values_) {
    if (auto* i = std::get_if<int>(&v))
      doc["ints"][k] = *i;
    else if (auto* f = std::get_if<float>(&v))
      doc["floats"][k] = *f;
    else
      doc["strings"][k] = std::get<std::string>(v);
  }
  if (!Files::WriteText(file_, doc.dump(1))) {
    Debug::LogWarning("The settings file " + file_.string() + " cannot be written");
    return false;
  }
  return true;
}

void KeyValueStore::SetInt(const std::string& key, int value) {
  values_[key] = value;
  Save();
}
void KeyValueStore::SetFloat(const std::string& key, float value) {
  values_[key] = value;
  Save();
}
void KeyValueStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  Save();
}

int KeyValueStore::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  auto* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}

float KeyValueStore::GetFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  auto* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : def;
}

void KeyValueStore::DeleteKey(const std::string& key) {
  if (values_.erase(key)) Save();
}

void KeyValueStore::DeleteAll() {
  values_.clear();
  Save();
}

void PlayerPrefs::SetInt(const std::string& k, int v) { Engine::Current().store().SetInt(k, v); }
void PlayerPrefs::SetFloat(const std::string& k, float v) { Engine::Current().store().SetFloat(k, v); }
void PlayerPrefs::SetString(const std::string& k, const std::string& v) { Engine::Current().store().SetString(k, v); }
int PlayerPrefs::GetInt(const std::string& k, int d) { return Engine::Current().store().GetInt(k, d); }
float PlayerPrefs::GetFloat(const std::string& k, float d) { return Engine::Current().store().GetFloat(k, d); }
std::string PlayerPrefs::GetString(const std::string& k, const std::string& d) {
  return Engine::Current().store().GetString(k, d);
}
bool PlayerPrefs::HasKey(const std::string& k) { return Engine::Current().store().HasKey(k); }
void PlayerPrefs::DeleteKey(const std::string& k) { Engine::Current().store().DeleteKey(k); }
void PlayerPrefs::Save() { Engine::Current().store().Save(); }

}  // namespace ringfall::platform
