#pragma once
// A video clip resource: an encoded video file the game ships (made at build
// time). Loading it reads nothing; the player opens the file when it prepares.
#include <filesystem>
#include <string>

namespace ringfall::platform {

class VideoClip {
 public:
  explicit VideoClip(std::filesystem::path file) : file_(std::move(file)) {}
  const std::filesystem::path& file() const { return file_; }
  std::string name() const { return file_.filename().string(); }

 private:
  std::filesystem::path file_;
};

}  // namespace ringfall::platform
