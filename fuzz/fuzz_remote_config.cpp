// Feeds arbitrary bytes to the remote configuration's document reader and reads
// every value it keeps as each type the game asks for. Nothing may crash, leak or
// hang; what is kept stays within the reader's limits and, written back as a
// document of text values, reads back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/RemoteConfigDocument.h"
#include "services/ServiceInterfaces.h"

namespace {

using ringfall::services::ConfigValue;
using ringfall::services::RemoteDefault;

void Require(bool ok) {
  if (!ok) std::abort();
}

void ReadAllWays(const std::string& value) {
  const RemoteDefault defaults[] = {RemoteDefault(std::string("d")), RemoteDefault(int64_t{7}), RemoteDefault(0.5),
                                    RemoteDefault(true)};
  for (const RemoteDefault& d : defaults) {
    ConfigValue v(value, d);
    Require(v.StringValue() == value);
    (void)v.LongValue();
    double x = v.DoubleValue();
    Require(x == x);  // never NaN: such text reads as the default
    (void)v.BooleanValue();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto doc = ringfall::services::ParseRemoteConfigDocument(text, &error);
  if (!doc) {
    Require(!error.empty());
    return 0;
  }
  Require(doc->values.size() <= ringfall::services::kMaxRemoteKeys);
  nlohmann::json back = nlohmann::json::object();
  for (const auto& [key, value] : doc->values) {
    Require(!key.empty() && key.size() <= ringfall::services::kMaxRemoteKeyLength);
    ReadAllWays(value);
    back[key] = value;
  }
  std::string written = back.dump();
  if (written.size() <= ringfall::services::kMaxRemoteDocumentBytes) {
    auto again = ringfall::services::ParseRemoteConfigDocument(written);
    Require(again && again->values == doc->values && again->skipped == 0);
  }
  return 0;
}
