/*
 * Picks the assets path anew on each call; an empty variable counts as unset.
 */
#include "platform/io/AssetsFolder.h"

#include <cstdlib>

namespace ringfall::platform {

std::filesystem::path AssetsFolder() {
  if (const char* dir = std::getenv("RINGFALL_ASSETS_DIR"); dir && *dir) return dir;
  return RINGFALL_SOURCE_ASSETS;
}

}  // namespace ringfall::platform
