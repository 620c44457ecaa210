/*
 * Creates the one shared ambient light on first use.
 */
#include "platform/effects/Light.h"

namespace ringfall::platform {

AmbientLight& RenderSettings::ambient() {
  static AmbientLight settings;
  return settings;
}

}  // namespace ringfall::platform
