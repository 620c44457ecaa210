/*
 * Checks the vibration preference at each signal, so a switch flipped mid-run counts from the next
 * one; without a Preference instance nothing vibrates.
 */
#include "services/Haptics.h"

#include "platform/device/Device.h"
#include "player/Preference.h"

namespace ringfall {

namespace {
void Feel(platform::Haptic kind) {
  const Preference* preference = Preference::Instance();
  if (preference && preference->VibrationOn()) platform::Device::Vibrate(kind);
}
}  // namespace

void Haptics::RingBroken() { Feel(platform::Haptic::Tick); }
void Haptics::Death() { Feel(platform::Haptic::Strong); }

}  // namespace ringfall
