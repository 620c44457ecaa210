#pragma once
// The cross-promotion catalogue: the promoted apps, each with a short video
// (embedded in the game or downloaded into the cache folder), and the reader of
// the catalogue document:
//   {"items": [{"id": "...", "packageName": "...", "storeUrl": "...", "file": "...",
//               "url": "...", "title": "...", "incentiveText": "...",
//               "version": 2, "priority": 1}, ...]}
// Other members are ignored; a missing member (or one of another type) reads as
// empty text or 0.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Routine.h"

namespace Velmar {

class MiniXPromoItem {
 public:
  std::string id;
  std::string packageName;
  std::string storeUrl;
  std::string file;
  std::string url;
  std::string title;
  std::string incentiveText;
  int version = 0;
  int priority = 0;

  // Set by Init for downloaded items: the full path of the version file.
  std::string VersionFile;
  // The video can be played now: embedded, or downloaded with a valid version file.
  bool Available = false;
  bool Embbeded() const { return url.empty(); }
  bool Active() const { return priority > 0; }

  // Resolves `file`: "XPromo/Mini/" + file for an embedded item, the cache
  // folder + file (and the version file) for a downloaded one.
  void Init();
  // Downloads the video into `file` and records its version; reports
  // `Available`. A timed step; run it as a routine of a live component, which
  // keeps the item alive until it ends.
  ringfall::platform::Routine Download(std::function<void(bool)> onComplete);

  // Largest video accepted from the network.
  static constexpr size_t kMaxVideoBytes = 32u << 20;
};

// Items are shared: the chosen item and a running download hold theirs.
class MiniXPromoList {
 public:
  std::vector<std::shared_ptr<MiniXPromoItem>> items;
};

// Largest catalogue document accepted (from the network, the cache or the game).
inline constexpr size_t kMaxCatalogueBytes = 256u * 1024u;
inline constexpr size_t kMaxCatalogueItems = 256;
inline constexpr size_t kMaxItemFileName = 100;

// Reads a catalogue document; nothing (and `error` set) when the text is not a
// JSON object, its "items" is not an array, or it is larger than
// kMaxCatalogueBytes. Items past kMaxCatalogueItems are left out.
std::optional<MiniXPromoList> ReadMiniXPromoList(std::string_view json, std::string* error = nullptr);
// The version a cached video's version file records: a decimal int, trailing
// spaces and line ends allowed; nothing for any other text.
std::optional<int> ReadVersionText(std::string_view text);

// A file name a catalogue may use: letters, digits, '.', '_' and '-', at most
// kMaxItemFileName characters, not "." or "..", not starting with a dot. Any
// other name could reach outside the cache folder.
bool IsBareFileName(std::string_view name);
// A name a downloaded video may take in the cache folder: a bare file name that
// is none of the cache's own (its catalogue "Config.json" in any case, a video's
// ".version" file, a write's temporary), which the video would overwrite or the
// start-up sweep remove.
bool IsVideoFileName(std::string_view name);

}  // namespace Velmar

namespace ringfall {
using Velmar::MiniXPromoItem;
using Velmar::MiniXPromoList;
}  // namespace ringfall
