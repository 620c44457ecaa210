// Feeds arbitrary bytes to the settings file reader (prefs.json through the
// key-value store's own reading of a file's text). Nothing may crash, leak or
// hang; whatever the reader keeps of a text, written back as the store writes its
// file, reads back to the very same values. The file around the text (claiming the
// folder, the atomic write) holds nothing of the input and is left to the tests,
// so the fuzzer's time goes to the reader.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/io/KeyValueStore.h"

namespace {

using ringfall::platform::KeyValueStore;

void Require(bool ok) {
  if (!ok) std::abort();
}

// The same values, floats bit for bit.
bool Same(const KeyValueStore::Values& a, const KeyValueStore::Values& b) {
  if (a.size() != b.size()) return false;
  for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
    if (ia->first != ib->first || ia->second.index() != ib->second.index()) return false;
    if (auto* fa = std::get_if<float>(&ia->second)) {
      const float fb = std::get<float>(ib->second);
      if (std::memcmp(fa, &fb, sizeof fb) != 0) return false;
    } else if (ia->second != ib->second) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The store refuses a larger file before reading it.
  if (size > KeyValueStore::kMaxFileBytes) return 0;
  KeyValueStore::Parsed read = KeyValueStore::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read.ok) {
    Require(read.values.empty());
    return 0;
  }
  std::optional<std::string> text = KeyValueStore::Text(read.values);
  if (!text) return 0;  // larger written than read: the store keeps the last file that fitted
  KeyValueStore::Parsed again = KeyValueStore::Parse(*text);
  Require(again.ok && again.dropped.empty());
  Require(Same(read.values, again.values));
  return 0;
}
