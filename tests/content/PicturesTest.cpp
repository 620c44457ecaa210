#include "content/Pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/AdCreatives.h"
#include "content/Icons.h"
#include "content/SkinPictures.h"
#include "platform/ui/Texture2D.h"

namespace ringfall::test {
namespace {

namespace fs = std::filesystem;
using platform::Texture2D;

// The build's pictures are the pictures the game would paint, pixel for pixel and
// the right way up: an icon, the shine, a skin's ball and an ad's turning ball.
TEST(PicturesTest, TheBuildsPicturesAreThePaintedOnes) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the browser build ships no pictures: it paints them";
#endif
  auto skins = content::LoadSkinTable();
  ASSERT_TRUE(skins && !skins->empty());
  const std::vector<content::PictureRecipe> all = content::PicturesPaintedAhead(*skins);
  std::vector<const content::PictureRecipe*> some;
  for (const auto& r : all)
    if (r.name == content::Icons::PictureName(content::Icons::Kind::Hand) || r.name == content::Icons::kShineName ||
        r.name == content::SkinPictureName(skins->back()) ||
        r.name == content::AdCard::TurnFrameName(skins->front(), 5))
      some.push_back(&r);
  ASSERT_EQ(some.size(), 4u);
  for (const content::PictureRecipe* r : some) {
    SCOPED_TRACE(r->name);
    bool painted = false;
    auto read = content::LoadOrPaint(r->name, r->size, [&] {
      painted = true;
      return r->paint();
    });
    EXPECT_FALSE(painted) << "the build has no file for it";
    EXPECT_EQ(read->Pixels(), r->paint()->Pixels());
  }
}

// A white picture of `w` x `h` as a PNG file: one stored (uncompressed) deflate block.
void WritePng(const fs::path& file, uint32_t w, uint32_t h) {
  auto crc = [](const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
  };
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc(type + data));
  };
  std::string rows;
  for (uint32_t y = 0; y < h; ++y) rows += '\0' + std::string(w * 4, '\xff');  // no filter, RGBA
  uint32_t a = 1, b = 0;
  for (unsigned char c : rows) a = (a + c) % 65521u, b = (b + a) % 65521u;
  const auto n = static_cast<uint16_t>(rows.size());
  std::string z = {'\x78',
                   '\x01',
                   '\x01',
                   static_cast<char>(n & 0xFF),
                   static_cast<char>(n >> 8),
                   static_cast<char>(~n & 0xFF),
                   static_cast<char>((~n >> 8) & 0xFF)};
  z += rows + be32((b << 16) | a);
  const std::string header = be32(w) + be32(h) + std::string{8, 6, 0, 0, 0};
  std::ofstream(file, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << chunk("IHDR", header)
                                        << chunk("IDAT", z) << chunk("IEND", "");
}

// A file of the wrong size or that is no picture is painted again; so is a missing one.
TEST(PicturesTest, AMissingOrDamagedFileIsPaintedInstead) {
  const fs::path dir = fs::temp_directory_path() / "ringfall-pictures-test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "garbage.png") << "not a picture";
  const std::vector<fs::path> folders = {dir, content::DefaultPictureFolders().back()};
  auto small = [] {
    auto t = Texture2D::Create(8, 8);
    t->Fill({1, 0, 0, 1});
    return t;
  };
  int painted = 0;
  auto count = [&] {
    ++painted;
    return small();
  };
  EXPECT_EQ(content::LoadOrPaint("garbage", 8, count, folders)->Pixels(), small()->Pixels());
  EXPECT_EQ(content::LoadOrPaint("nowhere", 8, count, folders)->Pixels(), small()->Pixels());
  // The build's 128-pixel icon asked for at another size.
  EXPECT_EQ(content::LoadOrPaint(content::Icons::PictureName(content::Icons::Kind::Star), 8, count, folders)->width(), 8);
  EXPECT_EQ(painted, 3);
  // Kept pictures of the right width or height only; the right size is read.
  const struct {
    const char* name;
    uint32_t w, h;
  } sizes[] = {{"short", 8, 5}, {"narrow", 5, 8}, {"right", 8, 8}};
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.name);
    WritePng(dir / (std::string(c.name) + ".png"), c.w, c.h);
    painted = 0;
    auto read = content::LoadOrPaint(c.name, 8, count, folders);
    const bool right = c.w == 8 && c.h == 8;
    EXPECT_EQ(painted, right ? 0 : 1);
    EXPECT_EQ(read->width(), 8);
    EXPECT_EQ(read->height(), 8);
    EXPECT_EQ(read->Pixels()[1], right ? 255 : 0) << "green: the file's white, else the painter's red";
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ringfall::test
