#include "platform/io/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/log/Debug.h"

namespace ringfall::platform {

namespace fs = std::filesystem;

namespace {
Files::FaultHook g_fault;
bool Fail(FileStep step, const fs::path& p) { return g_fault && g_fault(step, p); }
}  // namespace

void Files::SetFaultHook(FaultHook hook) { g_fault = std::move(hook); }

std::optional<std::vector<uint8_t>> Files::ReadBytes(const fs::path& p, size_t maxBytes) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  auto size = fs::file_size(p, ec);
  if (ec || size > maxBytes) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (size && !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size))) return std::nullopt;
  return data;
}

std::optional<std::string> Files::ReadText(const fs::path& p, size_t maxBytes) {
  auto bytes = ReadBytes(p, maxBytes);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool Files::WriteText(const fs::path& p, const std::string& text) { return WriteBytes(p, text.data(), text.size()); }

bool Files::AppendText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::app);
  if (!out) return false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  return static_cast<bool>(out);
}

bool Files::WriteBytes(const fs::path& p, const void* data, size_t size) {
  fs::path tmp = p;
  tmp += ".tmp";
  auto cleanup = [&] {
    std::error_code ec;
    fs::remove(tmp, ec);
  };
  if (Fail(FileStep::Open, p)) return false;
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    if (Fail(FileStep::Write, p)) {
      ::close(fd);
      cleanup();
      return false;
    }
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      cleanup();
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (Fail(FileStep::Flush, p) || Fail(FileStep::Sync, p) || ::fsync(fd) != 0) {
    ::close(fd);
    cleanup();
    return false;
  }
  if (Fail(FileStep::Close, p) || ::close(fd) != 0) {
    cleanup();
    return false;
  }
  if (Fail(FileStep::Rename, p) || std::rename(tmp.c_str(), p.c_str()) != 0) {
    cleanup();
    return false;
  }
  return true;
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

fs::path DefaultDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return fs::path(xdg) / "ringfall";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "ringfall";
  return fs::current_path() / "ringfall-data";
}

fs::path ResolveDataFolder(const fs::path& explicitDir) {
  fs::path dir = explicitDir.empty() ? DefaultDataFolder() : explicitDir;
  if (!Files::CreateDirectories(dir))
    Debug::LogWarning("The data folder " + dir.string() + " cannot be created; progress will not be kept");
  return dir;
}

fs::path ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path{} : exe.parent_path();
}

}  // namespace ringfall::platform
