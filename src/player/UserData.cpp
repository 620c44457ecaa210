/*
 * Writes the record as compact JSON and reads it back from parser events. FromJson hands a
 * RecordReader to the SAX parser; the reader tracks how many containers are open and which
 * top-level member it is in, and stores each value straight into the record. A handler that
 * returns false stops the parse, and FromJson then returns nothing, so a half-filled record never
 * reaches the caller.
 */
#include "player/UserData.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace ringfall {

using nlohmann::json;

std::string UserData::ToJson() const {
  // ordered_json keeps insertion order; plain json would sort the members by name.
  nlohmann::ordered_json doc;
  doc["nCoins"] = nCoins;
  doc["ballSkin"] = ballSkin;
  doc["ballSkins"] = ballSkins;
  doc["theme"] = theme;
  doc["themes"] = themes;
  doc["level"] = level;
  doc["score"] = score;
  // Indent -1 keeps the output on one line; the replace handler stops ill-formed UTF-8 from
  // throwing.
  return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

namespace {

// Reads the record straight from the parser's events: no document tree is built,
// and the nesting of members the record does not know costs no stack.
class RecordReader : public nlohmann::json_sax<json> {
 public:
  explicit RecordReader(UserData& out) : out_(out) {}

  bool null() override {
    if (Skipping()) return true;
    if (depth_ != 1) return false;  // null inside a list of names
    switch (member_) {
      case Member::Coins:
        out_.nCoins = 0;
        break;
      case Member::Skin:
        out_.ballSkin.clear();
        break;
      case Member::Skins:
        out_.ballSkins.clear();
        break;
      case Member::Theme:
        out_.theme.clear();
        break;
      case Member::Themes:
        out_.themes.clear();
        break;
      case Member::Level:
        out_.level = 0;
        break;
      case Member::Score:
        out_.score = 0;
        break;
      case Member::Other:
        break;
    }
    return true;
  }
  bool boolean(bool) override { return Skipping(); }
  bool number_integer(number_integer_t v) override {
    return Int(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(), v);
  }
  bool number_unsigned(number_unsigned_t v) override {
    // The parser reports non-negative whole numbers here and negative ones through number_integer.
    // 2147483648 fails the test, and Int then refuses it without using the cast value.
    return Int(v <= static_cast<number_unsigned_t>(std::numeric_limits<int>::max()), static_cast<int64_t>(v));
  }
  bool number_float(number_float_t, const string_t&) override { return Skipping(); }
  bool binary(binary_t&) override { return false; }

  bool string(string_t& s) override {
    if (Skipping()) return true;
    // Depth 2 outside a skipped member can only be a known list, since start_object refuses
    // objects there, so list_ is set.
    if (depth_ == 2) {
      list_->push_back(std::move(s));
      return true;
    }
    if (depth_ != 1) return false;
    if (member_ == Member::Skin)
      out_.ballSkin = std::move(s);
    else if (member_ == Member::Theme)
      out_.theme = std::move(s);
    else
      return false;
    return true;
  }

  bool start_object(std::size_t) override {
    if (depth_ == 0 || Skipping() || (depth_ == 1 && member_ == Member::Other)) {
      ++depth_;
      return true;
    }
    return false;  // an object where a field's value belongs
  }
  bool key(string_t& k) override {
    // Only top-level keys choose the member. In {"x":{"level":5},"level":3} the inner key leaves
    // Other in place, so 5 is skipped and 3 is stored.
    if (depth_ == 1) member_ = MemberNamed(k);
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }

  bool start_array(std::size_t) override {
    if (depth_ == 0) return false;  // the record is an object
    if (Skipping() || (depth_ == 1 && member_ == Member::Other)) {
      ++depth_;
      return true;
    }
    if (depth_ != 1) return false;  // a list inside a list of names
    if (member_ == Member::Skins)
      list_ = &out_.ballSkins;
    else if (member_ == Member::Themes)
      list_ = &out_.themes;
    else
      return false;
    // A repeated list replaces the earlier one instead of adding to it.
    list_->clear();
    ++depth_;
    return true;
  }
  bool end_array() override {
    if (--depth_ == 1) list_ = nullptr;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  enum class Member { Coins, Skin, Skins, Theme, Themes, Level, Score, Other };

  static Member MemberNamed(const std::string& k) {
    if (k == "nCoins") return Member::Coins;
    if (k == "ballSkin") return Member::Skin;
    if (k == "ballSkins") return Member::Skins;
    if (k == "theme") return Member::Theme;
    if (k == "themes") return Member::Themes;
    if (k == "level") return Member::Level;
    if (k == "score") return Member::Score;
    return Member::Other;
  }

  // Inside the value of a member the record does not know.
  bool Skipping() const { return depth_ >= 1 && member_ == Member::Other; }

  bool Int(bool fits, int64_t v) {
    // Tested before the range, so an oversized number in an unknown member does not spoil the
    // record.
    if (Skipping()) return true;
    if (depth_ != 1 || !fits) return false;
    int value = static_cast<int>(v);
    if (member_ == Member::Coins)
      out_.nCoins = value;
    else if (member_ == Member::Level)
      out_.level = value;
    else if (member_ == Member::Score)
      out_.score = value;
    else
      return false;
    return true;
  }

  UserData& out_;
  int depth_ = 0;  // containers open around the next event
  // Starting at Other skips nothing at depth 0, where Skipping is false, so a bare top-level 5 is
  // still refused.
  Member member_ = Member::Other;
  std::vector<std::string>* list_ = nullptr;
};

}  // namespace

std::optional<UserData> UserData::FromJson(std::string_view text) {
  UserData record;
  record.level = 0;  // a record without "level" reads as 0, like any missing int
  RecordReader reader(record);
  const char* begin = text.data();
  // The true asks for the whole text to be consumed, so anything but whitespace after the object
  // fails; the false leaves comments as errors.
  if (!json::sax_parse(begin, begin + text.size(), &reader, nlohmann::json::input_format_t::json, true, false)) {
    return std::nullopt;
  }
  return record;
}

}  // namespace ringfall
