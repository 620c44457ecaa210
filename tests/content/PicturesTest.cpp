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
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ringfall::test
