#include "platform/io/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/log/Debug.h"

namespace ringfall::platform {

namespace fs = std::filesystem;

namespace {
Files::FaultHook g_fault;
bool Fail(FileStep step, const fs::path& p) { return g_fault && g_fault(step, p); }
Files::SyncCall g_sync;
int SyncFile(int fd) { return g_sync ? g_sync(fd) : ::fsync(fd); }

constexpr const char kTemporaryMark[] = ".tmp-";

// A name beside `p` that no other write uses: this process's id and a counter
// keep it apart from every live writer on this machine, the clock from writers on
// other machines sharing the folder; creating it exclusively settles the rest.
fs::path TemporaryName(const fs::path& p) {
  static uint64_t counter = 0;
  const auto ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  char unique[64];
  std::snprintf(unique, sizeof unique, "%ld-%llu-%llx", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(++counter), static_cast<unsigned long long>(ticks & 0xffffffffffULL));
  fs::path tmp = p;
  tmp += kTemporaryMark;
  tmp += unique;
  return tmp;
}

// Flushes a folder's entries, so a rename in it survives a power cut. File systems
// that cannot do it are not an error: the rename itself has happened.
void SyncFolder(const fs::path& file) {
  fs::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool Failure(int* error, int code) {
  if (error) *error = code;
  return false;
}

// Opens `p` to read (with `flags` beside the usual ones) when it is a regular
// file; otherwise `r` says why and -1 comes back. Non-blocking, so a pipe or
// device at the path cannot hang the open.
int OpenRegularFile(const fs::path& p, int flags, FileRead& r, struct stat& st) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
  if (fd < 0) {
    r.error = errno;
    r.status = r.error == ENOENT || r.error == ENOTDIR ? ReadStatus::Missing
               : r.error == EISDIR                     ? ReadStatus::NotAFile
                                                       : ReadStatus::Failed;
    return -1;
  }
  if (::fstat(fd, &st) != 0) {
    r.error = errno;
    r.status = ReadStatus::Failed;
  } else if (!S_ISREG(st.st_mode)) {
    r.status = ReadStatus::NotAFile;
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

// Fills r.data from `got` on until it is full or the file ends, through
// `readAt(buffer, count, got)` (a read or a pread), and reads again where a signal
// cut a read short. A failed read makes `r` Failed with its errno. Returns how many
// bytes r.data holds now.
template <class ReadAt>
size_t ReadInto(FileRead& r, size_t got, ReadAt readAt) {
  while (got < r.data.size()) {
    const ssize_t n = readAt(r.data.data() + got, r.data.size() - got, got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.error = errno;
      r.status = ReadStatus::Failed;
      break;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}
}  // namespace

void Files::SetFaultHook(FaultHook hook) { g_fault = std::move(hook); }
void Files::SetSyncCall(SyncCall call) { g_sync = std::move(call); }

std::string FileRead::ErrorText() const { return std::strerror(error); }

FileRead Files::Read(const fs::path& p, size_t maxBytes) {
  FileRead r;
  struct stat st {};
  const int fd = OpenRegularFile(p, 0, r, st);
  if (fd < 0) return r;
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    r.status = ReadStatus::TooLarge;
  } else if (Fail(FileStep::Read, p)) {
    r.error = EIO;
    r.status = ReadStatus::Failed;
  } else {
    // Read to the end rather than to the size seen: the file may change meanwhile.
    r.status = ReadStatus::Ok;
    r.data.resize(static_cast<size_t>(st.st_size) + 1);
    const auto read = [fd](char* to, size_t count, size_t) { return ::read(fd, to, count); };
    size_t got = 0;
    while (true) {
      got = ReadInto(r, got, read);
      if (r.status != ReadStatus::Ok || got < r.data.size()) break;  // failed, or at the end
      if (got > maxBytes) {
        r.status = ReadStatus::TooLarge;
        break;
      }
      r.data.resize(std::min(maxBytes + 1, got * 2 + 1));
    }
    if (r.status == ReadStatus::Ok && got > maxBytes) r.status = ReadStatus::TooLarge;
    r.data.resize(r.status == ReadStatus::Ok ? got : 0);
  }
  ::close(fd);
  return r;
}

std::optional<std::vector<uint8_t>> Files::ReadBytes(const fs::path& p, size_t maxBytes) {
  FileRead r = Read(p, maxBytes);
  if (r.status != ReadStatus::Ok) return std::nullopt;
  return std::vector<uint8_t>(r.data.begin(), r.data.end());
}

std::optional<std::string> Files::ReadText(const fs::path& p, size_t maxBytes) {
  FileRead r = Read(p, maxBytes);
  if (r.status != ReadStatus::Ok) return std::nullopt;
  return std::move(r.data);
}

bool Files::WriteText(const fs::path& p, const std::string& text, int* error) {
  return WriteBytes(p, text.data(), text.size(), error);
}

bool Files::AppendText(const fs::path& p, const std::string& text, int* error) {
  if (Fail(FileStep::Open, p)) return Failure(error, EIO);
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return Failure(error, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int code = errno;
    ::close(fd);
    return Failure(error, code);
  }
  if (!S_ISREG(st.st_mode)) {  // a pipe or a device planted at the path
    ::close(fd);
    return Failure(error, EINVAL);
  }
  size_t done = 0;
  while (done < text.size()) {
    if (Fail(FileStep::Write, p)) {
      ::close(fd);
      return Failure(error, EIO);
    }
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      ::close(fd);
      return Failure(error, code);
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) return Failure(error, errno);
  return true;
}

FileRead Files::ReadTail(const fs::path& p, size_t maxBytes) {
  FileRead r;
  struct stat st {};
  const int fd = OpenRegularFile(p, O_NOFOLLOW, r, st);
  if (fd < 0) return r;
  if (Fail(FileStep::Read, p)) {
    r.error = EIO;
    r.status = ReadStatus::Failed;
  } else {
    const auto size = static_cast<uint64_t>(st.st_size);
    r.size = size;
    const uint64_t from = size > maxBytes ? size - maxBytes : 0;
    r.status = ReadStatus::Ok;
    r.data.resize(static_cast<size_t>(size - from));
    const size_t got = ReadInto(r, 0, [fd, from](char* to, size_t count, size_t at) {
      return ::pread(fd, to, count, static_cast<off_t>(from + at));
    });
    r.data.resize(r.status == ReadStatus::Ok ? got : 0);
  }
  ::close(fd);
  return r;
}

fs::path Files::SetAsideName(const fs::path& p, int older) {
  fs::path out = p;
  out += ".damaged";
  if (older > 0) out += "." + std::to_string(older);
  return out;
}

bool Files::SetAside(const fs::path& p, int* error) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(p, ec))) return true;
  // The oldest kept copy goes; the others move one place back.
  fs::remove_all(SetAsideName(p, kSetAsideKept - 1), ec);
  for (int i = kSetAsideKept - 2; i >= 0; --i) {
    fs::path from = SetAsideName(p, i);
    if (fs::exists(fs::symlink_status(from, ec))) std::rename(from.c_str(), SetAsideName(p, i + 1).c_str());
  }
  return Rename(p, SetAsideName(p), error);
}

bool Files::WriteBytes(const fs::path& p, const void* data, size_t size, int* error) {
  if (Fail(FileStep::Open, p)) return Failure(error, EIO);
  fs::path tmp;
  int fd = -1;
  // Exclusive and without following links: a name someone else made, or a link
  // planted under it, is never written through.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = TemporaryName(p);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Failure(error, errno);
  auto abandon = [&](int code, bool open) {
    if (open) ::close(fd);
    ::unlink(tmp.c_str());
    return Failure(error, code);
  };
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    if (Fail(FileStep::Write, p)) return abandon(EIO, true);
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon(errno, true);
    }
    done += static_cast<size_t>(n);
  }
  if (Fail(FileStep::Flush, p) || Fail(FileStep::Sync, p)) return abandon(EIO, true);
  if (SyncFile(fd) != 0) return abandon(errno, true);
  if (Fail(FileStep::Close, p)) return abandon(EIO, true);
  if (::close(fd) != 0) return abandon(errno, false);
  if (Fail(FileStep::Rename, p)) return abandon(EIO, false);
  if (std::rename(tmp.c_str(), p.c_str()) != 0) return abandon(errno, false);
  SyncFolder(p);
  return true;
}

bool Files::Rename(const fs::path& from, const fs::path& to, int* error) {
  if (Fail(FileStep::Rename, from)) return Failure(error, EACCES);
  if (std::rename(from.c_str(), to.c_str()) != 0) return Failure(error, errno);
  SyncFolder(to);
  return true;
}

bool Files::IsTemporary(const fs::path& p) {
  const std::string name = p.filename().string();
  // ".tmp" alone: the fixed name older builds wrote.
  return name.find(kTemporaryMark) != std::string::npos ||
         (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0);
}

bool Files::Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

bool Files::IsDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool Files::Delete(const fs::path& p) {
  std::error_code ec;
  return fs::remove(p, ec);
}

bool Files::CreateDirectories(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  return fs::is_directory(p, ec);
}

std::vector<fs::path> Files::List(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    out.push_back(it->path());
  return out;
}

namespace {
std::mutex g_claimsMutex;
std::map<std::string, std::weak_ptr<const FolderClaim>> g_claims;  // by the folder's canonical path

// Removes what interrupted writes left behind, in the folder and in the folders
// directly inside it (the analytics logs, the cross-promotion cache), never
// through a link. Only the holder of the lock calls it, so no other writer's
// temporary can be in the middle of its write.
void SweepTemporaries(const fs::path& dir, int depth = 1) {
  for (const fs::path& entry : Files::List(dir)) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(entry, ec);
    if (fs::is_regular_file(st) && Files::IsTemporary(entry))
      fs::remove(entry, ec);
    else if (fs::is_directory(st) && depth > 0)
      SweepTemporaries(entry, depth - 1);
  }
}
}  // namespace

std::shared_ptr<const FolderClaim> FolderClaim::Take(const fs::path& dir) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(dir, ec);
  const std::string key = ec ? dir.string() : canonical.string();
  std::lock_guard<std::mutex> guard(g_claimsMutex);
  for (auto it = g_claims.begin(); it != g_claims.end();) it = it->second.expired() ? g_claims.erase(it) : ++it;
  if (auto it = g_claims.find(key); it != g_claims.end())
    if (auto live = it->second.lock()) return live;

  const fs::path lockFile = dir / ".lock";
  errno = ENOENT;
  int fd = dir.empty() ? -1 : ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  // Why the folder cannot be written: the first open's answer, not that of the
  // read-only one below (which finds no lock file in a folder it could not make one in).
  const int openError = errno;
  // A lock file this user may not write can still be locked.
  if (fd < 0 && openError == EACCES) fd = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  Access access = Access::Sole;
  if (fd < 0) {
    access = Access::NotWritable;
    Debug::LogWarning("The data folder " + dir.string() + " cannot be written (" + std::strerror(openError) +
                      "): progress and settings will not be kept");
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      access = Access::OtherCopy;
      ::close(fd);
      fd = -1;
      Debug::LogWarning("Another copy of the game is running on the data folder " + dir.string() +
                        " and keeps the progress and settings; this copy plays without saving them");
    }
    // Any other answer means the file system has no locks: write anyway, the
    // temporary names still keep two writers apart.
  }
  if (access == Access::Sole) SweepTemporaries(dir);
  std::shared_ptr<const FolderClaim> claim(new FolderClaim(dir, access, fd));
  g_claims[key] = claim;
  return claim;
}

FolderClaim::~FolderClaim() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

bool FolderClaim::Held(const fs::path& dir) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(dir, ec);
  {
    std::lock_guard<std::mutex> guard(g_claimsMutex);
    auto it = g_claims.find(ec ? dir.string() : canonical.string());
    if (it != g_claims.end())
      if (auto live = it->second.lock(); live && live->MayWrite()) return true;
  }
  const int fd = ::open((dir / ".lock").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // A shared lock is granted unless someone holds the exclusive one; it goes with the close.
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

fs::path DefaultDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return fs::path(xdg) / "ringfall";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "ringfall";
  return fs::current_path() / "ringfall-data";
}

fs::path ResolveDataFolder(const fs::path& explicitDir) {
  fs::path dir = explicitDir.empty() ? DefaultDataFolder() : explicitDir;
  Files::CreateDirectories(dir);
  return dir;
}

fs::path ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path{} : exe.parent_path();
}

}  // namespace ringfall::platform
