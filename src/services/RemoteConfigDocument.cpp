/*
 * Turns untrusted JSON text into plain key-to-text maps, without letting parse errors escape as
 * exceptions. Both readers check the size before parsing and the type before each conversion. They
 * differ in strictness: the fetched document loses only its bad entries, which are counted, while
 * the cache is rejected whole at the first bad member.
 */
#include "services/RemoteConfigDocument.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace ringfall::services {

std::optional<RemoteDocument> ParseRemoteConfigDocument(std::string_view text, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<RemoteDocument> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (text.size() > kMaxRemoteDocumentBytes) return fail("the document is too large");
  // The last argument turns exceptions off: malformed text gives a discarded value, tested next.
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) return fail("the document is not JSON");
  if (!doc.is_object()) return fail("the document is not a JSON object");
  RemoteDocument out;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    // The cap counts kept entries, not skipped ones. The JSON object iterates in key order, so
    // past 1000 kept values the keys that sort last are dropped.
    if (key.empty() || key.size() > kMaxRemoteKeyLength || out.values.size() >= kMaxRemoteKeys) {
      ++out.skipped;
      continue;
    }
    if (v.is_string()) {
      out.values[key] = v.get<std::string>();
    } else if (v.is_boolean()) {
      out.values[key] = v.get<bool>() ? "true" : "false";
    } else if (v.is_number_integer() || v.is_number_unsigned() || v.is_number_float()) {
      // Keeps the number's JSON spelling: 3 becomes "3" and 1.0 becomes "1.0".
      out.values[key] = v.dump();
    } else {
      ++out.skipped;
    }
  }
  return out;
}

std::optional<RemoteConfigCache> ReadRemoteConfigCache(std::string_view text, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<RemoteConfigCache> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (text.size() > 2 * kMaxRemoteDocumentBytes) return fail("too large");
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) return fail("not JSON");
  if (!doc.is_object()) return fail("not a JSON object");
  auto source = doc.find("source");
  if (source == doc.end() || !source->is_string()) return fail("\"source\" is not text");
  auto at = doc.find("fetched_at");
  // The type test must come first, as get<double> throws on a value that is not a number.
  if (at == doc.end() || !at->is_number() || !std::isfinite(at->get<double>()))
    return fail("\"fetched_at\" is not a number");
  auto values = doc.find("values");
  if (values == doc.end() || !values->is_object()) return fail("\"values\" is not an object");
  if (values->size() > kMaxRemoteKeys) return fail("too many values");
  RemoteConfigCache out;
  out.source = source->get<std::string>();
  out.fetchedAt = at->get<double>();
  for (auto it = values->begin(); it != values->end(); ++it) {
    // Returning here discards the entries already copied, so a caller never gets a partly filled
    // cache.
    if (it.key().empty() || it.key().size() > kMaxRemoteKeyLength) return fail("a key is empty or too long");
    if (!it.value().is_string()) return fail("a value is not text");
    out.values[it.key()] = it.value().get<std::string>();
  }
  return out;
}

}  // namespace ringfall::services
