// The record checksum, and the named values of a start and a note.
#include <array>

#include "platform/replay/Replay.h"

namespace ringfall::platform {

namespace {

// `crc` takes an earlier result, so data can be summed in pieces: the inversion on entry undoes
// the one made on return.
uint32_t Crc32(const char* data, size_t n, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// The first match wins when a name occurs twice. The pointer is into `pairs` and holds only until
// that vector changes.
const std::string* FindValue(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& name) {
  for (auto& [k, v] : pairs)
    if (k == name) return &v;
  return nullptr;
}

}  // namespace

// The type byte's sum is carried into the payload's, which equals one sum over both laid end to
// end.
uint32_t ReplayRecordChecksum(uint8_t type, const char* payload, size_t size) {
  const char t = static_cast<char>(type);
  return Crc32(payload, size, Crc32(&t, 1));
}

const std::string* ReplayStart::Value(const std::string& name) const { return FindValue(values, name); }
const std::string* ReplayNote::Value(const std::string& name) const { return FindValue(values, name); }

}  // namespace ringfall::platform
