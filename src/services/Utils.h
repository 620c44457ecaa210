#pragma once
// Device utilities of the game.
#include <string>

namespace Velmar {

class Utils {
 public:
  // Whether an app with this package name is installed (the platform's
  // package-manager query). An empty name, or a failed query: false.
  static bool IsAppInstalled(const std::string& bundleId);
};

}  // namespace Velmar

namespace ringfall {
using Velmar::Utils;
}
