#pragma once
// The game's small store of options and counters: ints, floats and strings by
// key, kept in one JSON file that is replaced atomically on every write.
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace ringfall::platform {

class KeyValueStore {
 public:
  // An empty path keeps the store in memory only.
  explicit KeyValueStore(std::filesystem::path file);

  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  // A missing key, or one holding another type, reads as `def`.
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0.f) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;
  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes the file now; false when that failed (a warning is logged).
  bool Save();
  const std::filesystem::path& file() const { return file_; }

 private:
  using Value = std::variant<int, float, std::string>;
  void Load();
  std::filesystem::path file_;
  std::map<std::string, Value> values_;
};

// The running engine's store, in the engine's usual spelling.
class PlayerPrefs {
 public:
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static int GetInt(const std::string& key, int def = 0);
  static float GetFloat(const std::string& key, float def = 0.f);
  static std::string GetString(const std::string& key, const std::string& def = "");
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void Save();
};

}  // namespace ringfall::platform
