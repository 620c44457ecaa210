#pragma once
// A data folder of a benchmark's own, removed when it goes: a benchmark never
// takes the player's folder or its lock. Made before the engine that uses it
// and removed after it, as a member declared before the engine.
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace ringfall::bench {

struct ScratchFolder {
  explicit ScratchFolder(const std::string& name)
      : path(std::filesystem::temp_directory_path() /
             ("ringfall-bench-" + name + "-" + std::to_string(std::random_device{}()))) {}
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::filesystem::path path;
};

}  // namespace ringfall::bench
