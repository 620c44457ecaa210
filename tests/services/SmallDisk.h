#pragma once
// A small disk under a data folder, as the game's writes meet it: the room left
// is the capacity less the folder's files (each taken in whole 4 KiB blocks, as
// tmpfs takes them), and an atomic write that finds the disk over its capacity
// fails at its flush with ENOSPC, as a full disk answers. Appends are counted
// but never refused: keeping the room free is the game's own business.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/io/Files.h"
#include "services/EventLog.h"

namespace ringfall::testing {

class SmallDisk {
 public:
  SmallDisk(std::filesystem::path folder, uint64_t capacity) : folder_(std::move(folder)), capacity(capacity) {
    platform::Files::SetSyncCall([this](int fd) {
      if (Used() > this->capacity) {
        errno = ENOSPC;
        return -1;
      }
      return ::fsync(fd);
    });
    services::EventLog::SetRoomCall([this](const std::filesystem::path&) -> std::optional<uint64_t> {
      const uint64_t used = Used();
      return used >= this->capacity ? 0 : this->capacity - used;
    });
  }
  ~SmallDisk() {
    platform::Files::SetSyncCall(nullptr);
    services::EventLog::SetRoomCall(nullptr);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  uint64_t Used() const {
    constexpr uint64_t kBlock = 4096;
    uint64_t used = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code size;
      if (!it->is_regular_file(size)) continue;
      const uint64_t bytes = it->file_size(size);
      if (!size) used += (bytes + kBlock - 1) / kBlock * kBlock;
    }
    return used;
  }

 private:
  std::filesystem::path folder_;

 public:
  uint64_t capacity;
};

}  // namespace ringfall::testing
