#include "platform/device/Device.h"


namespace ringfall::platform {

namespace {
int g_vibrations = 0;
std::function<void()> g_handler;
}  // namespace

void Device::Vibrate() {
  ++g_vibrations;
  if (g_handler) g_handler();
}

int Device::VibrateCount() { return g_vibrations; }
void Device::SetVibrateHandler(std::function<void()> handler) { g_handler = std::move(handler); }

}  // namespace ringfall::platform
