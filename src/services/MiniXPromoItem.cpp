/*
 * Turns catalogue text into items and gets their videos onto the device. The name checks work on
 * the plain `file` from the catalogue, so they belong before Init, which puts a folder or resource
 * prefix in front of it and must run only once per item. Download needs the paths Init made. The
 * version file links the two: Download removes it first and writes it last, so Init takes a video
 * as present only after a download that was completed.
 */
#include "services/MiniXPromoItem.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/io/Files.h"
#include "platform/log/Debug.h"
#include "platform/net/HttpRequest.h"
#include "services/MiniXPromoManager.h"

namespace Velmar {

using namespace ringfall::platform;
using nlohmann::json;

namespace {
// The type is tested first because get<std::string> throws on any other type.
std::string TextMember(const json& o, const char* name) {
  auto it = o.find(name);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}
int IntMember(const json& o, const char* name) {
  auto it = o.find(name);
  if (it == o.end()) return 0;
  // A number written as 2.0 is a float to the JSON library, so it fails this test and reads as 0.
  if (it->is_number_integer()) {
    // Out-of-range numbers read as 0, like any other unreadable member.
    if (it->is_number_unsigned()) {
      // Read in its full 64-bit type before narrowing: 3000000000 is above the int maximum of
      // 2147483647 and gives 0 instead of wrapping to a negative number.
      auto v = it->get<uint64_t>();
      return v <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(v) : 0;
    }
    // Negative numbers arrive here, and those below the int minimum give 0.
    auto v = it->get<int64_t>();
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? static_cast<int>(v) : 0;
  }
  return 0;
}
}  // namespace

bool IsBareFileName(std::string_view name) {
  // The leading-dot test is what turns away "." and "..", since dots pass the character test
  // below.
  if (name.empty() || name.size() > kMaxItemFileName || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

bool IsVideoFileName(std::string_view name) {
  if (!IsBareFileName(name)) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // Compared without regard to case, because on a file system that ignores case "config.json" and
  // "Config.json" are one file.
  const std::string_view config = MiniXPromoManager::MINI_XPROMO_CONFIG_FILE;
  const bool isConfig = name.size() == config.size() &&
                        std::equal(name.begin(), name.end(), config.begin(),
                                   [&](char a, char b) { return lower(a) == lower(b); });
  // A video named "intro.mp4.version" would share its path with the version file of "intro.mp4".
  constexpr std::string_view kVersion = ".version";
  const bool isVersion = name.size() >= kVersion.size() && name.substr(name.size() - kVersion.size()) == kVersion;
  return !isConfig && !isVersion && !Files::IsTemporary(std::string(name));
}

std::optional<int> ReadVersionText(std::string_view text) {
  const char* b = text.data();
  const char* e = b + text.size();
  while (e > b && (e[-1] == '\n' || e[-1] == '\r' || e[-1] == ' ')) --e;
  int recorded = 0;
  // The number must start at the first character and reach the end: "12\n" gives 12, while " 12"
  // and "12a" give nothing. A number too large for an int sets ec and gives nothing either.
  auto [p, ec] = std::from_chars(b, e, recorded);
  if (b == e || ec != std::errc() || p != e) return std::nullopt;
  return recorded;
}

std::optional<MiniXPromoList> ReadMiniXPromoList(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<MiniXPromoList> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (text.size() > kMaxCatalogueBytes)
    return fail("the catalogue is larger than " + std::to_string(kMaxCatalogueBytes) + " bytes");
  // The last argument turns exceptions off, so bad JSON comes back as a discarded value.
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) return fail("the catalogue is not JSON");
  if (!doc.is_object()) return fail("the catalogue is not a JSON object");
  MiniXPromoList list;
  auto items = doc.find("items");
  // A catalogue without items is valid and gives an empty list, not an error.
  if (items == doc.end() || items->is_null()) return list;
  if (!items->is_array()) return fail("the catalogue's \"items\" is not an array");
  for (const json& o : *items) {
    if (list.items.size() >= kMaxCatalogueItems) break;
    // An entry that is not an object still adds a blank item. Its priority of 0 makes it inactive,
    // and the manager's Load drops it.
    auto item = std::make_shared<MiniXPromoItem>();
    if (o.is_object()) {
      item->id = TextMember(o, "id");
      item->packageName = TextMember(o, "packageName");
      item->storeUrl = TextMember(o, "storeUrl");
      item->file = TextMember(o, "file");
      item->url = TextMember(o, "url");
      item->title = TextMember(o, "title");
      item->incentiveText = TextMember(o, "incentiveText");
      item->version = IntMember(o, "version");
      item->priority = IntMember(o, "priority");
    }
    list.items.push_back(std::move(item));
  }
  return list;
}

void MiniXPromoItem::Init() {
  if (url.empty()) {
    file = MiniXPromoManager::EMBEDDED_PREFIX + file;
    Available = true;
    return;
  }
  // From here on `file` is a full path, no longer a name from the catalogue.
  file = MiniXPromoManager::Directory() + file;
  VersionFile = file + ".version";
  Available = false;
  if (!Files::Exists(file)) return;
  std::optional<std::string> text = Files::ReadText(VersionFile, 64);
  if (!text) return;
  // A version file that is not a decimal number counts as no download at all.
  std::optional<int> recorded = ReadVersionText(*text);
  // A recorded version 3 satisfies a catalogue asking for 2; a recorded 1 does not, and the video
  // has to be downloaded again.
  Available = recorded && *recorded >= version;
}

Routine MiniXPromoItem::Download(std::function<void(bool)> onComplete) {
  // Removed before the transfer, so a download cut short leaves no record that would vouch for an
  // old or partial video.
  Files::Delete(VersionFile);
  HttpOptions options;
  // The body is held in memory until it is written, so this also bounds the memory used: 32 << 20
  // is 33554432 bytes.
  options.maxBytes = kMaxVideoBytes;
  options.timeout = 120.f;
  HttpRequest request = HttpRequest::Get(url, options);
  HttpResponse r = co_await request;
  if (r.ok()) {
    if (!Files::WriteBytes(file, r.body.data(), r.body.size())) {
      Debug::LogWarning("MiniXPromo: cannot write the video " + file);
    } else if (!Files::WriteText(VersionFile, std::to_string(version))) {
      Debug::LogWarning("MiniXPromo: cannot write " + VersionFile);
    } else {
      Available = true;
    }
  } else {
    Debug::LogWarning("MiniXPromo: the video of " + id + " did not download (" + HttpResultName(r.result) +
                      (r.status ? ", status " + std::to_string(r.status) : std::string()) + ")");
  }
  // Reports Available, not the transfer's result, so a video that arrived but could not be written
  // counts as failed. The manager calls this only for items that are not yet available.
  if (onComplete) onComplete(Available);
}

}  // namespace Velmar
