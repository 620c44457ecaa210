#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ringfall::platform::detail {

// RGBA rows from the top down.
bool EncodePng(const std::vector<uint8_t>& rgba, int width, int height, std::vector<uint8_t>& png);
bool WritePng(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error);

}  // namespace ringfall::platform::detail
