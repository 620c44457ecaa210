// What the window needs before it exists, and which a run without one may ask
// too: the window's size and safe-area insets on the command line, and whether there is a display.
#include <charconv>
#include <cstdlib>

#include "platform/backend/sdl/SdlBackend.h"

namespace ringfall::platform {

bool ParseWindowSize(std::string_view text, int& width, int& height) {
  size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  auto num = [](std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size() && out >= kFewestWindowPixels && out <= kMostWindowPixels;
  };
  int w = 0, h = 0;
  if (!num(text.substr(0, x), w) || !num(text.substr(x + 1), h)) return false;
  width = w;
  height = h;
  return true;
}

bool ParseSafeInsets(std::string_view text, SafeInsets& insets) {
  float v[4];
  for (int i = 0; i < 4; ++i) {
    size_t comma = i < 3 ? text.find(',') : text.size();
    if (comma == std::string_view::npos) return false;
    std::string_view part = text.substr(0, comma);
    int n = -1;
    auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    if (part.empty() || ec != std::errc{} || p != part.data() + part.size() || n < 0 || n > kMostSafeInsetPixels)
      return false;
    v[i] = static_cast<float>(n);
    text = i < 3 ? text.substr(comma + 1) : std::string_view{};
  }
  insets = {v[0], v[1], v[2], v[3]};
  return true;
}

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

}  // namespace ringfall::platform
