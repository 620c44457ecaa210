#pragma once
// The pictures that take long to paint (the icons, the shine behind a new skin,
// the skins' balls, the patterns the ball models wear, the ad's turning balls)
// are painted by the build (tools/gen_pictures, like the sounds) into PNG files
// of the generated assets; the game reads those, so no picture is painted while a
// level plays. A picture whose file is missing or damaged (the browser build
// ships none) is painted where it is asked for, the same picture either way.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/SkinCatalogue.h"

namespace ringfall::platform {
class Texture2D;
}

namespace ringfall::content {

using PicturePainter = std::function<std::shared_ptr<platform::Texture2D>()>;

// Where the build's pictures are looked for: beside the executable, then the build tree.
std::vector<std::filesystem::path> DefaultPictureFolders();

// The picture `name` (a file name without ".png") of `size` x `size` pixels,
// read from the first folder that has it, else painted by `paint`.
std::shared_ptr<platform::Texture2D> LoadOrPaint(const std::string& name, int size, const PicturePainter& paint);
// The same, looking in `folders` (in order).
std::shared_ptr<platform::Texture2D> LoadOrPaint(const std::string& name, int size, const PicturePainter& paint,
                                                 const std::vector<std::filesystem::path>& folders);
// Whether the build's file of the picture `name` is there (none in the browser).
bool PictureOnDisk(const std::string& name);

struct PictureRecipe {
  std::string name;
  int size;
  PicturePainter paint;
  // Read many at once (the shop's skins, all in the frame that opens it): the
  // file is stored uncompressed, read in about a third of the time.
  bool readInBulk = false;
};
// Every picture the build paints ahead, for the skins of `skins`.
std::vector<PictureRecipe> PicturesPaintedAhead(const std::vector<SkinEntry>& skins);

}  // namespace ringfall::content
