// The one place that compiles stb_image_write.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "platform/backend/sdl/detail/PngWriter.h"

#include <fstream>

namespace ringfall::platform::detail {

namespace {
// The callback stb_image_write hands its output to, piece by piece; context is the vector
// EncodePng passed in, which grows at its end.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}
}  // namespace

bool EncodePng(const std::vector<uint8_t>& rgba, int width, int height, std::vector<uint8_t>& png) {
  png.clear();
  // Keeps the encoder from reading past the end of rgba: a 2 by 2 picture needs 16 bytes. The
  // product is taken in size_t, as it could overflow an int.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return false;
  return stbi_write_png_to_func(Append, &png, width, height, 4, rgba.data(), width * 4) != 0;
}

bool WritePng(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error) {
  std::vector<uint8_t> png;
  // Encoding finishes in memory before the file is opened, so a failure here leaves an existing
  // file as it was.
  if (!EncodePng(rgba, width, height, png)) {
    error = "PNG encoding failed";
    return false;
  }
  std::error_code ec;
  // ec is not looked at: a folder that could not be made shows up as the failed open below.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    error = "cannot write " + path.string();
    return false;
  }
  f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!f) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace ringfall::platform::detail
