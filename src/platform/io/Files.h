#pragma once
// Files in the data folder. Writes replace a file atomically: the bytes go to a
// temporary file of a name no other writer uses, created in the same folder
// without following links, are flushed to disk, and the temporary is renamed over
// the target; the folder is then flushed too. On any failure the old file is left
// as it was.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ringfall::platform {

enum class FileStep { Open, Write, Flush, Sync, Close, Rename, Read };

// What reading a file found.
enum class ReadStatus {
  Ok,        // the bytes are in FileRead::data
  Missing,   // nothing at the path
  NotAFile,  // a folder, or anything else that is not a regular file
  TooLarge,  // a regular file larger than the limit asked for
  Failed,    // a file is there but cannot be read (permission, I/O error)
};

struct FileRead {
  ReadStatus status = ReadStatus::Missing;
  std::string data;  // the file's bytes when Ok
  uint64_t size = 0;  // the file's size as seen when it was opened (ReadTail)
  int error = 0;     // errno of a failed read
  // The system's words for `error`.
  std::string ErrorText() const;
};

class Files {
 public:
  static FileRead Read(const std::filesystem::path& p, size_t maxBytes = 64u << 20);
  // The file's bytes, or nothing whatever went wrong.
  static std::optional<std::string> ReadText(const std::filesystem::path& p, size_t maxBytes = 64u << 20);
  static std::optional<std::vector<uint8_t>> ReadBytes(const std::filesystem::path& p, size_t maxBytes = 64u << 20);
  // Atomic replace; false (and the old file untouched) on failure, with the errno
  // of the failed step in `error` when given.
  static bool WriteText(const std::filesystem::path& p, const std::string& text, int* error = nullptr);
  static bool WriteBytes(const std::filesystem::path& p, const void* data, size_t size, int* error = nullptr);
  // Renames within one folder, replacing `to`; false with `error` set on failure.
  static bool Rename(const std::filesystem::path& from, const std::filesystem::path& to, int* error = nullptr);
  // Appends to the end of the file (made when missing), not atomically: a crash
  // may leave the last piece cut short. For logs read back line by line.
  // Never through a link planted at the path (ELOOP in `error`).
  static bool AppendText(const std::filesystem::path& p, const std::string& text, int* error = nullptr);
  // The last `maxBytes` bytes of a regular file (all of a smaller one); a link
  // at the path is not followed (Failed, ELOOP).
  static FileRead ReadTail(const std::filesystem::path& p, size_t maxBytes);
  // Moves a file that does not read out of the way, keeping the last three set
  // aside: it becomes <name>.damaged, an older <name>.damaged becomes
  // <name>.damaged.1, and that one <name>.damaged.2. False (with `error`) when
  // the file itself cannot be moved; nothing at the path is not an error.
  static bool SetAside(const std::filesystem::path& p, int* error = nullptr);
  static std::filesystem::path SetAsideName(const std::filesystem::path& p, int older = 0);
  static constexpr int kSetAsideKept = 3;
  static bool Exists(const std::filesystem::path& p);
  static bool IsDirectory(const std::filesystem::path& p);
  static bool Delete(const std::filesystem::path& p);
  static bool CreateDirectories(const std::filesystem::path& p);
  static std::vector<std::filesystem::path> List(const std::filesystem::path& dir);
  // Whether the name is one of a write's temporary files.
  static bool IsTemporary(const std::filesystem::path& p);

  // Tests: make a step of every atomic write, or a read, fail while the hook
  // returns true (a failed read reports EIO).
  using FaultHook = std::function<bool(FileStep, const std::filesystem::path&)>;
  static void SetFaultHook(FaultHook hook);
  // Tests: the call that flushes an atomic write's file to the disk (fsync by
  // default; null restores it). A stand-in sees the real call, on the real file
  // descriptor, and may make it fail (return -1 with errno set).
  using SyncCall = std::function<int(int fd)>;
  static void SetSyncCall(SyncCall call);
};

// This process's claim to be the one writer of a data folder: an exclusive lock
// (flock) on the folder's ".lock" file. The first claim takes the lock; later
// claims on the same folder share it until the last one is released, which
// unlocks. A claim that does not get the lock says why in one warning, shared the
// same way, and leaves the folder to be read but never written.
class FolderClaim {
 public:
  enum class Access {
    Sole,         // this process writes the folder; leftover temporaries were swept
    OtherCopy,    // another copy of the game holds the lock and keeps the progress
    NotWritable,  // the lock file cannot be made: nothing can be written there
  };
  static std::shared_ptr<const FolderClaim> Take(const std::filesystem::path& dir);
  ~FolderClaim();
  FolderClaim(const FolderClaim&) = delete;
  FolderClaim& operator=(const FolderClaim&) = delete;

  // Whether a copy of the game (this one too) holds the folder's lock now. Takes
  // no claim, makes no lock file and says nothing.
  static bool Held(const std::filesystem::path& dir);

  Access access() const { return access_; }
  bool MayWrite() const { return access_ == Access::Sole; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  FolderClaim(std::filesystem::path folder, Access access, int fd)
      : folder_(std::move(folder)), access_(access), fd_(fd) {}
  std::filesystem::path folder_;
  Access access_;
  int fd_;
};

// The data folder: `explicitDir` when given, else $XDG_DATA_HOME/ringfall, else
// ~/.local/share/ringfall; created when missing. A folder that cannot be made is
// reported by the first claim on it.
std::filesystem::path ResolveDataFolder(const std::filesystem::path& explicitDir);
std::filesystem::path DefaultDataFolder();

// The folder holding the running program; empty when the system cannot tell.
std::filesystem::path ExecutableFolder();

}  // namespace ringfall::platform
