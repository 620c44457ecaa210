// Feeds arbitrary bytes to the reader of the data folder's installed-apps.txt.
// Nothing may crash, leak or hang; every name it keeps is a package name, and the
// names written back one a line read back to the same list.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/device/Device.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using ringfall::platform::Device;
  if (size > Device::kMaxInstalledAppsBytes) return 0;
  auto listed = Device::ReadInstalledAppsList(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!listed) return 0;
  std::string back;
  for (const std::string& name : *listed) {
    Require(!name.empty() && name.size() <= Device::kMaxPackageName);
    Require(name.find_first_of(" \t\r\n#") == std::string::npos);
    back += name + "\n";
  }
  auto again = Device::ReadInstalledAppsList(back);
  Require(again.has_value() && *again == *listed);
  return 0;
}
