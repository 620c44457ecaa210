#pragma once
// Files in the data folder. Writes replace a file atomically: the bytes go to a
// temporary file in the same folder, are flushed to disk, and the temporary is
// renamed over the target. On any failure the old file is left as it was.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ringfall::platform {

enum class FileStep { Open, Write, Flush, Sync, Close, Rename };

class Files {
 public:
  static std::optional<std::string> ReadText(const std::filesystem::path& p, size_t maxBytes = 64u << 20);
  static std::optional<std::vector<uint8_t>> ReadBytes(const std::filesystem::path& p, size_t maxBytes = 64u << 20);
  // Atomic replace; false (and the old file untouched) on failure.
  static bool WriteText(const std::filesystem::path& p, const std::string& text);
  static bool WriteBytes(const std::filesystem::path& p, const void* data, size_t size);
  // Appends to the end of the file (made when missing), not atomically: a crash
  // may leave the last piece cut short. For logs read back line by line.
  static bool AppendText(const std::filesystem::path& p, const std::string& text);
  static bool Exists(const std::filesystem::path& p);
  static bool IsDirectory(const std::filesystem::path& p);
  static bool Delete(const std::filesystem::path& p);
  static bool CreateDirectories(const std::filesystem::path& p);
  static std::vector<std::filesystem::path> List(const std::filesystem::path& dir);

  // Tests: make a step of every atomic write fail while the hook returns true.
  using FaultHook = std::function<bool(FileStep, const std::filesystem::path&)>;
  static void SetFaultHook(FaultHook hook);
};

// The data folder: `explicitDir` when given, else $XDG_DATA_HOME/ringfall, else
// ~/.local/share/ringfall. Created when missing; a warning when that fails.
std::filesystem::path ResolveDataFolder(const std::filesystem::path& explicitDir);
std::filesystem::path DefaultDataFolder();

// The folder holding the running program; empty when the system cannot tell.
std::filesystem::path ExecutableFolder();

}  // namespace ringfall::platform
