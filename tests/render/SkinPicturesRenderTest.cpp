// The skins' pictures as the screens show them: every catalogue skin painted on
// a plate, written as one sheet when RINGFALL_RENDER_OUT is set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/SkinPictures.h"
#include "platform/backend/sdl/detail/PngWriter.h"
#include "platform/ui/Texture2D.h"

namespace ringfall {
namespace {

using namespace platform;

// Paints each skin in the catalogue over a blue plate and copies the results into one RGBA sheet,
// four cells to a row. A cell is the picture plus a margin of 16 pixels on each side. The painting
// and blending run in every case, while the PNG is written and checked only when the environment
// variable names a folder.
TEST(SkinPicturesSheet, EverySkinOnAPlate) {
  auto table = content::LoadSkinTable();
  ASSERT_TRUE(table);
  constexpr int kCell = content::kSkinPictureSize + 32, kColumns = 4;
  // Rounds up so that a part-filled last row still gets its space: 5 skins give (5 + 3) / 4 = 2
  // rows.
  const int rows = (static_cast<int>(table->size()) + kColumns - 1) / kColumns;
  const int width = kCell * kColumns, height = kCell * rows;
  std::vector<uint8_t> sheet(static_cast<size_t>(width * height) * 4);
  const Color plate{0.25f, 0.45f, 0.85f, 1.f};
  for (size_t i = 0; i < table->size(); ++i) {
    auto tex = content::PaintSkinPicture((*table)[i]);
    const int ox = static_cast<int>(i % kColumns) * kCell + 16, oy = static_cast<int>(i / kColumns) * kCell + 16;
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) {
        Color c = plate;
        // The sheet's rows run downwards and the picture's upwards, so y = 16 reads row
        // kSkinPictureSize - 1.
        const int tx = x - 16 + (ox - 16) * 0, ty = content::kSkinPictureSize - 1 - (y - 16);
        if (x >= 16 && y >= 16 && x < 16 + content::kSkinPictureSize && y < 16 + content::kSkinPictureSize) {
          Color p = tex->GetPixel(tx, ty);
          c = Color::Lerp(plate, {p.r, p.g, p.b, 1.f}, p.a);
        }
        uint8_t* q =
            &sheet[(static_cast<size_t>(oy - 16 + y) * static_cast<size_t>(width) + static_cast<size_t>(ox - 16 + x)) *
                   4];
        q[0] = static_cast<uint8_t>(c.r * 255.f);
        q[1] = static_cast<uint8_t>(c.g * 255.f);
        q[2] = static_cast<uint8_t>(c.b * 255.f);
        q[3] = 255;
      }
  }
  if (const char* out = std::getenv("RINGFALL_RENDER_OUT")) {
    std::string error;
    EXPECT_TRUE(detail::WritePng(std::filesystem::path(out) / "skins.png", sheet, width, height, error)) << error;
  }
}

}  // namespace
}  // namespace ringfall
