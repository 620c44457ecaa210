#pragma once
// Another copy of the game on a data folder, as far as the folder's lock sees it:
// its own open of the lock file, locked. flock locks belong to the open file, so
// the game in this process meets it exactly as it would meet another process.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

namespace ringfall::testing {

class OtherCopy {
 public:
  explicit OtherCopy(const std::filesystem::path& dataDir)
      : fd_(::open((dataDir / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~OtherCopy() {
    if (fd_ >= 0) ::close(fd_);
  }
  OtherCopy(const OtherCopy&) = delete;
  OtherCopy& operator=(const OtherCopy&) = delete;
  // False when the lock was already taken (by the game under test).
  bool Locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

}  // namespace ringfall::testing
