// What the window needs before it exists, and which a run without one may ask
// too: the window's size on the command line, and whether there is a display.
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
    return ec == std::errc{} && p == s.data() + s.size() && out >= 64 && out <= 8192;
  };
  int w = 0, h = 0;
  if (!num(text.substr(0, x), w) || !num(text.substr(x + 1), h)) return false;
  width = w;
  height = h;
  return true;
}

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

}  // namespace ringfall::platform
