// Feeds arbitrary bytes to the reader of a cached cross-promotion video's version
// file. Nothing may crash, leak or hang; a version it reads, written back as the
// game writes it, reads back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/MiniXPromoItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The game reads at most 64 bytes of a version file.
  if (size > 64) return 0;
  std::optional<int> v = Velmar::ReadVersionText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!v) return 0;
  std::optional<int> again = Velmar::ReadVersionText(std::to_string(*v));
  if (!again || *again != *v) std::abort();
  return 0;
}
