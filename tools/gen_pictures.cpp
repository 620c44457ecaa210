// Paints the screens' pictures that take long to paint (the icons, the shine,
// every skin's ball and the ad's turning balls) into PNG files, so that the game
// reads them instead of painting them while it plays.
//   gen_pictures <output folder>
// Writes <name>.png for every picture and, last, the stamp file "painted".
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "content/Pictures.h"
#include "content/SkinCatalogue.h"
#include "platform/ui/Texture2D.h"

namespace {

void PutBigEndian(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  const size_t from = out.size();
  out.append(type, 4);
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + from);
  PutBigEndian(out, static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - from))));
}

// A PNG of 8-bit RGBA rows, the top row first. The rows are stored as they are
// (no PNG filter) and deflated by zlib at its best: the files are small (the
// pictures are flat colour and soft edges) and the game reads one in about half
// the time of a filtered one, with no filter to undo per byte. `stored` leaves
// them uncompressed (six times the size; read at the speed of a copy).
bool WritePicture(const std::string& file, int w, int h, const uint8_t* rgba, bool stored) {
  const size_t row = static_cast<size_t>(w) * 4;
  std::string rows;
  rows.reserve((row + 1) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    rows.push_back('\0');  // filter: none
    rows.append(reinterpret_cast<const char*>(rgba + static_cast<size_t>(y) * row), row);
  }
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string deflated(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
                static_cast<uLong>(rows.size()), stored ? Z_NO_COMPRESSION : Z_BEST_COMPRESSION) != Z_OK)
    return false;
  deflated.resize(size);
  std::string header;
  PutBigEndian(header, static_cast<uint32_t>(w));
  PutBigEndian(header, static_cast<uint32_t>(h));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, the one filter method, not interlaced
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", deflated);
  PutChunk(png, "IEND", {});
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

}  // namespace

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
    if (!WritePicture(file, w, h, flipped.data(), recipe.readInBulk)) {
      std::cerr << "gen_pictures: cannot write " << file << '\n';
      ++failures;
    }
  }
  if (failures) return 1;
  std::ofstream(folder / "painted") << "the pictures of this build\n";
  return 0;
}
