/*
 * Checks JSON values and converts them to plain C++ ones, with one error string as the state
 * shared between the calls. A parser reads the document, looks up fields and passes them to the
 * typed readers; one that fails returns no value and records its reason with the place given in
 * `where`. An empty string means success, so it must be cleared before reading starts. At the end
 * Refused puts the table's name in front of the reason.
 */
#pragma once
// A reader of one designer table: the first thing found wrong is kept, with where it was.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace ringfall::content::detail {

using nlohmann::json;
using platform::Color;

// Holds the caller's string by reference, so that string must outlive the reader.
class TableReader {
 public:
  explicit TableReader(std::string& error) : error_(error) {}
  bool Ok() const { return error_.empty(); }
  // Later failures leave the first message as it is. `why` must not be empty, or the reader would
  // still count as Ok.
  bool Fail(const std::string& why) {
    if (Ok()) error_ = why;
    return false;
  }

  std::optional<json> Document(std::string_view text) {
    // The last argument turns exceptions off: bad text comes back as a discarded value, tested
    // next.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return Fail("not JSON"), std::nullopt;
    if (!doc.is_object()) return Fail("not a JSON object"), std::nullopt;
    return doc;
  }
  // The pointer leads into `obj`, so the parsed document must be kept alive while it is used.
  const json* Field(const json& obj, const char* key, const std::string& where, bool required = true) {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) Fail(where + ": \"" + key + "\" is missing");
      return nullptr;
    }
    return &*it;
  }
  std::optional<int> Int(const json& v, int lo, int hi, const std::string& where) {
    // The range is tested in 64 bits before narrowing, so 4294967297 is refused instead of
    // wrapping to 1. A number written as 3.0 is not an integer here.
    if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi)
      return Fail(where + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi)),
             std::nullopt;
    return v.get<int>();
  }
  // One bad element drops the whole list, and its index goes into the message. An empty list
  // passes; callers that need entries test for that themselves.
  std::optional<std::vector<int>> Ints(const json& v, int lo, int hi, size_t most, const std::string& where) {
    if (!v.is_array() || v.size() > most)
      return Fail(where + " must be a list of at most " + std::to_string(most) + " whole numbers"), std::nullopt;
    std::vector<int> out;
    for (size_t i = 0; i < v.size(); ++i) {
      auto x = Int(v[i], lo, hi, where + "[" + std::to_string(i) + "]");
      if (!x) return std::nullopt;
      out.push_back(*x);
    }
    return out;
  }
  std::optional<std::string> String(const json& v, const std::string& where) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
      return Fail(where + " must be a non-empty string"), std::nullopt;
    return v.get<std::string>();
  }
  std::optional<std::vector<std::string>> Strings(const json& v, const std::string& where) {
    if (!v.is_array()) return Fail(where + " must be a list of strings"), std::nullopt;
    std::vector<std::string> out;
    for (size_t i = 0; i < v.size(); ++i) {
      auto x = String(v[i], where + "[" + std::to_string(i) + "]");
      if (!x) return std::nullopt;
      out.push_back(*x);
    }
    return out;
  }
  std::optional<bool> Bool(const json& v, const std::string& where) {
    if (!v.is_boolean()) return Fail(where + " must be true or false"), std::nullopt;
    return v.get<bool>();
  }
  // "#RRGGBB[AA]" or three or four numbers from 0 to 1.
  std::optional<Color> ColorOf(const json& v, const std::string& where) {
    Color c = Color::White();
    if (v.is_string() && Color::FromHtml(v.get_ref<const std::string&>().c_str(), c)) return c;
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
      // Alpha starts at 1, so three numbers give an opaque colour.
      float k[4] = {1, 1, 1, 1};
      for (size_t i = 0; i < v.size(); ++i) {
        // A bad component falls through to the shared failure below; the colour is returned only
        // after the last component has passed.
        if (!v[i].is_number() || v[i].get<double>() < 0.0 || v[i].get<double>() > 1.0) break;
        k[i] = v[i].get<float>();
        if (i + 1 == v.size()) return Color{k[0], k[1], k[2], k[3]};
      }
    }
    return Fail(where + " must be a colour \"#RRGGBB\" or three or four numbers from 0 to 1"), std::nullopt;
  }

 private:
  std::string& error_;
};

// Turns "not JSON" into "shapes: not JSON", for example. Call it once per failure, since each call
// adds a prefix.
template <class T>
std::optional<T> Refused(std::string& error, std::string_view table) {
  error = std::string(table) + ": " + error;
  return std::nullopt;
}

}  // namespace ringfall::content::detail
