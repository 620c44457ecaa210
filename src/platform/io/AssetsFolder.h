#pragma once
// Where the designer tables and other files of assets/ are read from: the folder
// named by the environment variable RINGFALL_ASSETS_DIR when set, else the
// assets/ folder of the source tree the game was built from.
#include <filesystem>

namespace ringfall::platform {

std::filesystem::path AssetsFolder();

}  // namespace ringfall::platform
