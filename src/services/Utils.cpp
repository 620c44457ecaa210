/*
 * Answers whether an app is installed, refusing an empty name before asking Device.
 */
#include "services/Utils.h"

#include "platform/device/Device.h"

namespace Velmar {

bool Utils::IsAppInstalled(const std::string& bundleId) {
  if (bundleId.empty()) return false;
  return ringfall::platform::Device::IsAppInstalled(bundleId);
}

}  // namespace Velmar
