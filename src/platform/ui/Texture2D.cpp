// The one place that compiles stb_image, for PNG files only.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "platform/ui/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/io/Files.h"

namespace ringfall::platform {

namespace {
// Ids start at 1, so 0 can stand for no texture. The counter is atomic, so textures made on
// different threads still get different ids.
std::atomic<uint64_t> g_nextTextureId{1};

// The clamp comes first, as a value outside 0..1 would not fit a byte after scaling. Rounds to the
// nearest step: 0.5 gives 127.5 and so 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.f)); }
}  // namespace

// A size below 1 becomes 1, which keeps the ranges GetPixel clamps to from being empty. The byte
// count is worked out in size_t, since a large picture's would overflow int.
Texture2D::Texture2D(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)), id_(g_nextTextureId++) {
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
}

Color Texture2D::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  // Four bytes a pixel, row after row: in a picture 4 wide, pixel (1, 2) starts at byte (2 * 4 +
  // 1) * 4 = 36.
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

// Leaves version_ alone: call Apply once after a batch of writes.
void Texture2D::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  // Pixel centres lie at half steps, hence the 0.5. With a width of 4, u = 0.5 gives fx = 1.5, an
  // even mix of columns 1 and 2.
  float fx = u * static_cast<float>(width_) - 0.5f;
  float fy = v * static_cast<float>(height_) - 0.5f;
  // Floor, not a plain cast: at u = 0, fx is -0.5 and must give column -1 with tx = 0.5. GetPixel
  // clamps that column to 0, so the edge keeps its own colour.
  int x0 = static_cast<int>(std::floor(fx));
  int y0 = static_cast<int>(std::floor(fy));
  float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
  Color a = Color::Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
  Color b = Color::Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
  return Color::Lerp(a, b, ty);
}

void Texture2D::Fill(Color c) {
  uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(px, px + 4, &pixels_[i]);
}

std::shared_ptr<Texture2D> Texture2D::LoadPng(const std::filesystem::path& file, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = file.string() + ": " + why;
    return std::shared_ptr<Texture2D>();
  };
  // Read whole, in one go: a byte at a time through a stream was most of the
  // cost of a picture stored uncompressed.
  const FileRead read = Files::Read(file, 1u << 30);
  if (read.status == ReadStatus::TooLarge) return fail("is empty or too large");
  if (read.status != ReadStatus::Ok) return fail("cannot be opened");
  const std::string& bytes = read.data;
  if (bytes.empty()) return fail("is empty or too large");
  int w = 0, h = 0, channels = 0;
  // STBI_rgb_alpha makes the result four channels whatever the file holds; `channels` only reports
  // the file's own count. The read's limit of 1 GiB keeps the size within int.
  unsigned char* rgba = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<int>(bytes.size()), &w, &h, &channels, STBI_rgb_alpha);
  if (!rgba) return fail(std::string("is not a PNG picture (") + stbi_failure_reason() + ")");
  auto tex = Create(w, h);
  // PNG rows run from the top down, ours from the bottom up.
  const size_t row = static_cast<size_t>(w) * 4;
  // With h = 3, the file's row 0 lands in row 2 and its row 2 in row 0.
  for (int y = 0; y < h; ++y)
    std::memcpy(&tex->pixels_[static_cast<size_t>(h - 1 - y) * row], rgba + static_cast<size_t>(y) * row, row);
  stbi_image_free(rgba);
  return tex;
}

}  // namespace ringfall::platform
