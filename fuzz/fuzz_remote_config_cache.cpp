// Feeds arbitrary bytes to the reader of the kept remote values (the data
// folder's remote-config.json). Nothing may crash, leak or hang; what it keeps is
// within the reader's limits and, written back as the game writes the file, reads
// back to the very same values.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/RemoteConfigDocument.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ringfall::services;
  std::string error;
  auto cache = ReadRemoteConfigCache(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!cache) {
    Require(!error.empty());
    return 0;
  }
  Require(cache->values.size() <= kMaxRemoteKeys);
  for (const auto& [key, value] : cache->values) Require(!key.empty() && key.size() <= kMaxRemoteKeyLength);
  nlohmann::json j;
  j["source"] = cache->source;
  j["fetched_at"] = cache->fetchedAt;
  j["values"] = cache->values;
  auto again = ReadRemoteConfigCache(j.dump(1));
  Require(again.has_value());
  Require(again->source == cache->source && again->values == cache->values && again->fetchedAt == cache->fetchedAt);
  return 0;
}
