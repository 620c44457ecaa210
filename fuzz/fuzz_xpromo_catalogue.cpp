// Feeds arbitrary bytes to the cross-promotion's catalogue reader. Nothing may
// crash, leak or hang; a catalogue that reads stays within the reader's limits,
// and every file name the name check lets through stays inside its folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "services/MiniXPromoItem.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

void CheckName(const std::string& name) {
  if (!Velmar::IsBareFileName(name)) return;
  Require(name.size() <= Velmar::kMaxItemFileName);
  const std::filesystem::path folder = "/data/MiniXPromo";
  const std::filesystem::path joined = (folder / name).lexically_normal();
  Require(joined.parent_path() == folder);
  Require(joined.filename() == name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto list = Velmar::ReadMiniXPromoList(text, &error);
  Require(list.has_value() == error.empty());
  if (!list) return 0;
  Require(list->items.size() <= Velmar::kMaxCatalogueItems);
  for (const auto& item : list->items) {
    Require(item != nullptr);
    CheckName(item->file);
    (void)item->Active();
    (void)item->Embbeded();
  }
  // The bytes as a file name, too.
  CheckName(std::string(text.substr(0, 128)));
  return 0;
}
