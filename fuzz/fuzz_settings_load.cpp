// Feeds arbitrary bytes to the settings file reader (prefs.json through the key-value
// store). Nothing may crash, leak or hang; whatever the store keeps of a file, it
// writes back as a file it reads again to the very same values.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/log/Debug.h"

namespace {

using ringfall::platform::KeyValueStore;
namespace fs = std::filesystem;

void Require(bool ok) {
  if (!ok) std::abort();
}

// A folder of this process's own, on the fastest disk there is.
const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path f = base / ("ringfall-fuzz-settings-" + std::to_string(getpid()));
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

// The same value under `key` in both stores, whatever its type.
bool SameValue(const KeyValueStore& a, const KeyValueStore& b, const std::string& key) {
  if (a.HasKey(key) != b.HasKey(key)) return false;
  if (!a.HasKey(key)) return true;
  const float fa = a.GetFloat(key, 0.25f), fb = b.GetFloat(key, 0.25f);
  return a.GetInt(key, 7) == b.GetInt(key, 7) && std::memcmp(&fa, &fb, sizeof fa) == 0 &&
         a.GetString(key, "-") == b.GetString(key, "-");
}

}  // namespace

// The readers' warnings about bad input would flood the fuzzer's output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ringfall::platform::Debug::SetConsoleLevel(ringfall::platform::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The folder claimed once for the run, as the game holds it for its whole run:
  // the stores share the claim instead of locking and sweeping the folder anew.
  static const auto claim = ringfall::platform::FolderClaim::Take(Folder());
  const fs::path file = Folder() / "prefs.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The keys the file names, to look each one up (the store lists none).
  std::vector<std::string> keys;
  nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
  if (doc.is_object())
    for (const char* section : {"ints", "floats", "strings"})
      if (auto it = doc.find(section); it != doc.end() && it->is_object())
        for (auto& [key, value] : it->items()) keys.push_back(key);

  {
    KeyValueStore read(file);
    if (!read.Save()) return 0;  // the file is not this run's to write
    KeyValueStore again(file);
    for (const std::string& key : keys) Require(SameValue(read, again, key));
  }
  fs::remove(file);
  return 0;
}
