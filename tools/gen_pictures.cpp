// Paints the screens' pictures that take long to paint (the icons, the shine,
// every skin's ball and the ad's turning balls) into PNG files, so that the game
// reads them instead of painting them while it plays.
//   gen_pictures <output folder>
// Writes <name>.png for every picture and, last, the stamp file "painted".
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "content/Pictures.h"
#include "content/SkinCatalogue.h"
#include "platform/ui/Texture2D.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: gen_pictures <output folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::cerr << "gen_pictures: cannot create " << folder.string() << ": " << ec.message() << '\n';
    return 1;
  }
  auto skins = ringfall::content::LoadSkinTable();
  if (!skins) {
    std::cerr << "gen_pictures: the skin table cannot be read\n";
    return 1;
  }
  int failures = 0;
  for (const auto& recipe : ringfall::content::PicturesPaintedAhead(*skins)) {
    const auto tex = recipe.paint();
    const int w = tex->width(), h = tex->height();
    // Our rows run from the bottom up, a PNG's from the top down.
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> flipped(row * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
      std::memcpy(&flipped[static_cast<size_t>(y) * row], &tex->Pixels()[static_cast<size_t>(h - 1 - y) * row], row);
    const std::string file = (folder / (recipe.name + ".png")).string();
    if (!stbi_write_png(file.c_str(), w, h, 4, flipped.data(), static_cast<int>(row))) {
      std::cerr << "gen_pictures: cannot write " << file << '\n';
      ++failures;
    }
  }
  if (failures) return 1;
  std::ofstream(folder / "painted") << "the pictures of this build\n";
  return 0;
}
