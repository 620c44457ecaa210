#pragma once
// The remote configuration document: one JSON object of remote key -> value,
// where a value is text, a number or a boolean. Values are kept as text (the
// way the hosted services hand them out) and converted when read.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ringfall::services {

inline constexpr size_t kMaxRemoteDocumentBytes = 256u * 1024u;
inline constexpr size_t kMaxRemoteKeys = 1000;
inline constexpr size_t kMaxRemoteKeyLength = 256;

struct RemoteDocument {
  std::map<std::string, std::string> values;
  int skipped = 0;  // entries left out: empty or long keys, null, arrays, objects
};

// Nothing (and `error` set, if given) when `text` is not such an object or is
// larger than kMaxRemoteDocumentBytes; entries past kMaxRemoteKeys are skipped.
std::optional<RemoteDocument> ParseRemoteConfigDocument(std::string_view text, std::string* error = nullptr);

// The last good values as kept in the data folder (remote-config.json): the
// address they came from, when (seconds since the epoch) and the values as text.
struct RemoteConfigCache {
  std::string source;
  double fetchedAt = 0;
  std::map<std::string, std::string> values;
};

// The kept values, member by member with their types checked: nothing (and
// `error` set, if given) when a member is missing or of another type, or the
// text is not such an object or larger than twice kMaxRemoteDocumentBytes.
std::optional<RemoteConfigCache> ReadRemoteConfigCache(std::string_view text, std::string* error = nullptr);

}  // namespace ringfall::services
