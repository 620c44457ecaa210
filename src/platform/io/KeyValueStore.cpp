#include "platform/io/KeyValueStore.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/io/Files.h"
#include "platform/log/Debug.h"

namespace ringfall::platform {

using nlohmann::json;

namespace {

// Reads the settings file straight from the parser's events, entry by entry: a
// bad entry is dropped and the rest kept, and nothing but the entries is built,
// so no file of brackets can grow into a large tree.
class SettingsReader : public nlohmann::json_sax<json> {
 public:
  using Values = std::map<std::string, std::variant<int, float, std::string>>;
  explicit SettingsReader(Values& out) : out_(out) {}

  std::vector<std::string> dropped;  // "section.key" of every bad entry
  bool tooDeep = false;

  bool null() override { return Scalar(Bad()); }
  bool boolean(bool) override { return Scalar(Bad()); }
  bool number_integer(number_integer_t v) override {
    return Number(static_cast<double>(v), v >= INT_MIN && v <= INT_MAX, static_cast<int>(v));
  }
  bool number_unsigned(number_unsigned_t v) override {
    return Number(static_cast<double>(v), v <= INT_MAX, static_cast<int>(std::min<number_unsigned_t>(v, INT_MAX)));
  }
  bool number_float(number_float_t v, const string_t&) override { return Number(v, false, 0); }
  bool string(string_t& v) override {
    if (!Entry()) return Scalar(Bad());
    if (section_ != Section::Strings) return Bad();
    out_[key_] = std::move(v);
    return true;
  }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return Open(true); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& k) override {
    if (Skipping()) return true;
    if (depth_ == 1) {
      section_ = k == "ints"      ? Section::Ints
                 : k == "floats"  ? Section::Floats
                 : k == "strings" ? Section::Strings
                                  : Section::Other;
      sectionName_ = k;
    } else if (depth_ == 2) {
      key_ = k;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  enum class Section { Ints, Floats, Strings, Other };

  // Inside a value that is being passed over: an unknown section or a bad entry.
  bool Skipping() const { return skipFrom_ > 0 && depth_ >= skipFrom_; }
  // At an entry's value of a known section, not passing it over.
  bool Entry() const { return !Skipping() && depth_ == 2; }
  // Notes a value that does not fit where it stands: a section's value that is not
  // an object drops the section, an entry's value of the wrong type the entry.
  bool Bad() {
    if (Skipping()) return true;
    if (depth_ == 1 && section_ != Section::Other) dropped.push_back(sectionName_);
    if (depth_ == 2) dropped.push_back(sectionName_ + "." + key_);
    return true;
  }
  // Whole numbers go to ints when they fit one; any finite number in a float's
  // range goes to floats.
  bool Number(double v, bool fitsInt, int asInt) {
    if (!Entry()) return Scalar(Bad());
    if (section_ == Section::Ints && fitsInt)
      out_[key_] = asInt;
    else if (section_ == Section::Floats && std::isfinite(v) && std::fabs(v) <= FLT_MAX)
      out_[key_] = static_cast<float>(v);
    else
      Bad();
    return true;
  }
  // A scalar as the whole document is no settings file.
  bool Scalar(bool ok) const { return depth_ != 0 && ok; }
  bool Open(bool object) {
    if (depth_ >= KeyValueStore::kMaxDepth) {
      tooDeep = true;
      return false;
    }
    if (depth_ == 0 && !object) return false;
    // Only the document and the known sections are read into; anything else
    // opened is passed over, and dropped when it stands where an entry belongs.
    const bool readInto = depth_ == 0 || (depth_ == 1 && object && section_ != Section::Other);
    if (!readInto && !Skipping()) {
      Bad();
      skipFrom_ = depth_ + 1;
    }
    ++depth_;
    return true;
  }
  bool Close() {
    if (--depth_ < skipFrom_) skipFrom_ = 0;
    return true;
  }

  Values& out_;
  int depth_ = 0;
  int skipFrom_ = 0;  // the depth from which values are passed over; 0 when none are
  Section section_ = Section::Other;
  std::string sectionName_, key_;
};

// The first few names, each cut short: the file, not the log, is where they live.
std::string Listed(const std::vector<std::string>& names) {
  constexpr size_t kShown = 5, kLongest = 40;
  std::string out;
  for (size_t i = 0; i < names.size() && i < kShown; ++i) {
    if (i) out += ", ";
    size_t cut = names[i].size();
    if (cut > kLongest) {
      cut = kLongest;
      while (cut > 0 && (static_cast<unsigned char>(names[i][cut]) & 0xC0) == 0x80) --cut;  // whole characters
    }
    out += names[i].substr(0, cut) + (cut < names[i].size() ? "..." : "");
  }
  if (names.size() > kShown) out += ", ...";
  return out;
}

// Whether the file holds `a` as it would hold `b`: floats are alike when their
// bits are (0 and -0 are written differently).
bool WrittenAlike(const KeyValueStore::Value& a, const KeyValueStore::Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a)) {
    // (memcpy, not std::bit_cast: the browser build's library has none.)
    uint32_t x = 0, y = 0;
    std::memcpy(&x, f, sizeof x);
    std::memcpy(&y, &std::get<float>(b), sizeof y);
    return x == y;
  }
  return a == b;
}

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path file) : file_(std::move(file)) {
  if (file_.empty()) return;
  claim_ = FolderClaim::Take(file_.parent_path());
  writable_ = claim_->MayWrite();
  Load();
}

KeyValueStore::~KeyValueStore() = default;

void KeyValueStore::Load() {
  const std::string name = "The settings file " + file_.string();
  FileRead read = Files::Read(file_, kMaxFileBytes);
  switch (read.status) {
    case ReadStatus::Missing:
      return;
    case ReadStatus::Failed:
    case ReadStatus::NotAFile:
      // Left as it is: what cannot be read now may be readable at the next start.
      if (writable_)
        Debug::LogWarning(name + " cannot be read (" +
                          (read.status == ReadStatus::NotAFile ? std::string("not a file") : read.ErrorText()) +
                          "): settings start from their defaults and will not be kept");
      writable_ = false;
      return;
    case ReadStatus::TooLarge:
      Debug::LogWarning(name + " is too large to be settings; " + SetAsideDamaged());
      return;
    case ReadStatus::Ok:
      break;
  }
  Parsed parsed = Parse(read.data);
  if (!parsed.ok) {
    Debug::LogWarning(name + (parsed.tooDeep ? " is nested too deeply to be settings" : " is unreadable") + "; " +
                      SetAsideDamaged());
    return;
  }
  values_ = std::move(parsed.values);
  unsaved_ = !parsed.dropped.empty();
  if (!parsed.dropped.empty())
    Debug::LogWarning(name + " has " + std::to_string(parsed.dropped.size()) + " bad " +
                      (parsed.dropped.size() == 1 ? "entry" : "entries") + " (" + Listed(parsed.dropped) +
                      "); they are dropped and the other settings kept");
}

KeyValueStore::Parsed KeyValueStore::Parse(std::string_view text) {
  Parsed out;
  SettingsReader reader(out.values);
  out.ok = json::sax_parse(text, &reader, json::input_format_t::json, true, false);
  out.tooDeep = reader.tooDeep;
  out.dropped = std::move(reader.dropped);
  if (!out.ok) out.values.clear();
  return out;
}

std::optional<std::string> KeyValueStore::Text(const Values& values) {
  json doc = {{"ints", json::object()}, {"floats", json::object()}, {"strings", json::object()}};
  for (auto& [k, v] : values) {
    if (auto* i = std::get_if<int>(&v))
      doc["ints"][k] = *i;
    else if (auto* f = std::get_if<float>(&v))
      doc["floats"][k] = *f;
    else
      doc["strings"][k] = std::get<std::string>(v);
  }
  // Bytes that are not UTF-8 become U+FFFD rather than failing the write.
  std::string text = doc.dump(1, ' ', false, json::error_handler_t::replace);
  if (text.size() > kMaxFileBytes) return std::nullopt;
  return text;
}

std::string KeyValueStore::SetAsideDamaged() {
  // Kept beside the settings that replace it, as the save file keeps a damaged save.
  int error = 0;
  if (writable_ && Files::SetAside(file_, &error))
    return "it is kept as " + Files::SetAsideName(file_).filename().string() + " and settings start from their defaults";
  if (!writable_) return "settings start from their defaults";
  writable_ = false;
  return std::string("it cannot be set aside (") + std::strerror(error) +
         "): settings start from their defaults and will not be kept";
}

bool KeyValueStore::Save() {
  batchChanged_ = false;  // what a batch changed so far goes with this write
  if (file_.empty()) return true;
  if (!writable_) return false;
  const std::optional<std::string> written = Text(values_);
  // The reader refuses a larger file whole: keep the last one that fits instead.
  if (!written) {
    if (!failureReported_)
      Debug::LogWarning("The settings have outgrown the settings file's limit of " + std::to_string(kMaxFileBytes) +
                        " bytes: they are not written, and " + file_.string() + " keeps the last ones that fitted");
    failureReported_ = true;
    unsaved_ = true;
    return false;
  }
  const std::string& text = *written;
  int error = 0;
  if (!Files::WriteText(file_, text, &error)) {
    if (!failureReported_)
      Debug::LogWarning("The settings file " + file_.string() + " cannot be written (" + std::strerror(error) +
                        "); settings changed from now on may not be kept");
    failureReported_ = true;
    unsaved_ = true;
    return false;
  }
  failureReported_ = false;
  unsaved_ = false;
  return true;
}

void KeyValueStore::Changed() {
  if (batches_ > 0)
    batchChanged_ = true;
  else
    Save();
}

void KeyValueStore::Put(const std::string& key, Value value) {
  auto [it, made] = values_.try_emplace(key, value);
  if (!made) {
    if (!unsaved_ && WrittenAlike(it->second, value)) return;
    it->second = std::move(value);
  }
  Changed();
}

void KeyValueStore::SetInt(const std::string& key, int value) { Put(key, value); }
void KeyValueStore::SetFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    Debug::LogWarning("The setting " + key + " is not given a finite number; it keeps its value");
    return;
  }
  Put(key, value);
}
void KeyValueStore::SetString(const std::string& key, const std::string& value) { Put(key, value); }

KeyValueStore::Batch::Batch(KeyValueStore& store) : store_(store) { ++store_.batches_; }
KeyValueStore::Batch::~Batch() {
  if (--store_.batches_ > 0 || !store_.batchChanged_) return;
  store_.batchChanged_ = false;
  store_.Save();
}

int KeyValueStore::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  auto* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}

float KeyValueStore::GetFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  auto* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : def;
}

void KeyValueStore::DeleteKey(const std::string& key) {
  if (values_.erase(key)) Changed();
}

void KeyValueStore::DeleteAll() {
  values_.clear();
  Changed();
}

void PlayerPrefs::SetInt(const std::string& k, int v) { Engine::Current().store().SetInt(k, v); }
void PlayerPrefs::SetFloat(const std::string& k, float v) { Engine::Current().store().SetFloat(k, v); }
void PlayerPrefs::SetString(const std::string& k, const std::string& v) { Engine::Current().store().SetString(k, v); }
int PlayerPrefs::GetInt(const std::string& k, int d) { return Engine::Current().store().GetInt(k, d); }
float PlayerPrefs::GetFloat(const std::string& k, float d) { return Engine::Current().store().GetFloat(k, d); }
std::string PlayerPrefs::GetString(const std::string& k, const std::string& d) {
  return Engine::Current().store().GetString(k, d);
}
bool PlayerPrefs::HasKey(const std::string& k) { return Engine::Current().store().HasKey(k); }
void PlayerPrefs::DeleteKey(const std::string& k) { Engine::Current().store().DeleteKey(k); }
void PlayerPrefs::Save() { Engine::Current().store().Save(); }
PlayerPrefs::Batch::Batch() : KeyValueStore::Batch(Engine::Current().store()) {}

}  // namespace ringfall::platform
