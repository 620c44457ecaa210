#pragma once
// The game's small store of options and counters: ints, floats and strings by
// key, kept in one JSON file that is replaced atomically on every change:
//   {"ints":{"key":1},"floats":{"key":0.5},"strings":{"key":"text"}}
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ringfall::platform {

class FolderClaim;

class KeyValueStore {
 public:
  // Settings are a few small entries: a larger or more deeply nested file is not one.
  static constexpr size_t kMaxFileBytes = 1u << 20;
  static constexpr int kMaxDepth = 16;

  // An empty path keeps the store in memory only. A store on a file claims the
  // file's folder and writes only while this process is its one writer. Reading
  // keeps every well-formed entry and drops the others with one warning; a file
  // that is not settings at all (not JSON, too large) is kept as <name>.damaged
  // (see Files::SetAside); one that cannot be read at all (permissions, a folder)
  // is left as it is and never written by this run.
  explicit KeyValueStore(std::filesystem::path file);
  ~KeyValueStore();

  // Each Set writes the file at once, unless it leaves the value as the file holds
  // it already: setting a key to the value it has writes nothing, unless the file
  // may not hold it (a write failed since, or reading dropped bad entries).
  void SetInt(const std::string& key, int value);
  // A value that is not finite is refused (with a warning): the file could not hold it.
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);

  // Keys the game sets in one moment, written in one save: while a Batch of the
  // store is alive its Sets and deletions change the values only, and the end of
  // the outermost Batch writes the file once if any of them changed it. Nothing
  // waits for a later frame: the write happens where the Batch's scope closes.
  class [[nodiscard]] Batch {
   public:
    explicit Batch(KeyValueStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    KeyValueStore& store_;
  };

  // A missing key, or one holding another type, reads as `def`.
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0.f) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;
  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes the file now; false when that failed, when the settings would make a
  // file larger than the reader takes (the last file that fitted stays), or when
  // this run may not write it. The first failure of a run is reported with a warning.
  bool Save();
  // Whether changes reach the file in this run.
  bool Writable() const { return writable_; }
  const std::filesystem::path& file() const { return file_; }

  // The file's text and its reading, without a file (the loader and the writer
  // use these; so does the settings fuzz target).
  using Value = std::variant<int, float, std::string>;
  using Values = std::map<std::string, Value>;
  struct Parsed {
    bool ok = false;        // the text is a settings file
    bool tooDeep = false;   // ... or not, being nested past kMaxDepth
    Values values;          // its well-formed entries
    std::vector<std::string> dropped;  // "section.key" of every bad entry
  };
  static Parsed Parse(std::string_view text);
  // The text Save writes for `values`; nothing when it would be larger than kMaxFileBytes.
  static std::optional<std::string> Text(const Values& values);

 private:
  void Load();
  // Sets an unreadable file aside; says what became of it and of the settings.
  std::string SetAsideDamaged();
  // Puts `value` under `key`; writes the file (now, or at the end of the batch)
  // unless the file holds that value already.
  void Put(const std::string& key, Value value);
  // The values changed: written now, or at the end of the open batch.
  void Changed();
  std::filesystem::path file_;
  Values values_;
  std::shared_ptr<const FolderClaim> claim_;
  bool writable_ = false;
  bool failureReported_ = false;
  bool unsaved_ = false;  // the file may not hold values_: the last write failed, or reading dropped entries
  int batches_ = 0;       // Batches alive
  bool batchChanged_ = false;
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
  // KeyValueStore::Batch on the running engine's store.
  class [[nodiscard]] Batch : public KeyValueStore::Batch {
   public:
    Batch();
  };
};

}  // namespace ringfall::platform
