/*
 * Finds ready-made pictures on disk by name, paints those that are absent or unusable, and lists
 * the recipes for painting them ahead. Loading and the recipes must agree on each picture's name
 * and size, or the file is missed or rejected. A picture painted as a fallback is returned but not
 * written to disk.
 */
#include "content/Pictures.h"

#include "content/AdCreatives.h"
#include "content/Icons.h"
#include "content/SkinModels.h"
#include "content/SkinPictures.h"
#include "platform/io/AssetsFolder.h"
#include "platform/io/Files.h"
#include "platform/log/Debug.h"
#include "platform/ui/Texture2D.h"

namespace ringfall::content {

namespace fs = std::filesystem;

namespace {
constexpr const char* kFolder = "Pictures";
}

// Order is priority: the assets folder beside the executable's own folder comes first, then the
// generated one. A program in game/bin looks in game/assets/Pictures.
std::vector<fs::path> DefaultPictureFolders() {
  std::vector<fs::path> folders;
  if (fs::path exe = platform::ExecutableFolder(); !exe.empty())
    folders.push_back((exe / ".." / "assets" / kFolder).lexically_normal());
  const fs::path generated = (fs::path(RINGFALL_GENERATED_ASSETS) / kFolder).lexically_normal();
  // Both paths were normalised as text, so a plain comparison is enough to avoid listing the same
  // folder twice.
  if (folders.empty() || folders.front() != generated) folders.push_back(generated);
  return folders;
}

namespace {
const std::vector<fs::path>& Folders() {
  static const std::vector<fs::path> folders = DefaultPictureFolders();
  return folders;
}
}  // namespace

std::shared_ptr<platform::Texture2D> LoadOrPaint(const std::string& name, int size, const PicturePainter& paint) {
  return LoadOrPaint(name, size, paint, Folders());
}

// Tests existence only, so it is also true for a damaged file that LoadOrPaint would replace.
bool PictureOnDisk(const std::string& name) {
  for (const fs::path& folder : Folders())
    if (platform::Files::Exists(folder / (name + ".png"))) return true;
  return false;
}

std::shared_ptr<platform::Texture2D> LoadOrPaint(const std::string& name, int size, const PicturePainter& paint,
                                                 const std::vector<fs::path>& folders) {
  for (const fs::path& folder : folders) {
    const fs::path file = folder / (name + ".png");
    // A file missing from every folder is painted without a warning.
    if (!platform::Files::Exists(file)) continue;
    std::string error;
    if (auto tex = platform::Texture2D::LoadPng(file, &error)) {
      if (tex->width() == size && tex->height() == size) return tex;
      error = file.string() + ": the picture is " + std::to_string(tex->width()) + "x" +
              std::to_string(tex->height()) + ", not " + std::to_string(size) + "x" + std::to_string(size);
    }
    platform::Debug::LogWarning("Picture " + name + " is damaged, so it is painted again: " + error);
    // The first file found decides: if it is damaged or the wrong size, later folders aren't
    // tried.
    break;
  }
  return paint();
}

// Nothing is painted here; each recipe holds a painter to call later. With no skins the list is
// the 13 icons and the shine.
std::vector<PictureRecipe> PicturesPaintedAhead(const std::vector<SkinEntry>& skins) {
  std::vector<PictureRecipe> out;
  for (Icons::Kind kind : Icons::AllKinds())
    out.push_back({Icons::PictureName(kind), Icons::Size, [kind] { return Icons::Paint(kind); }});
  out.push_back({Icons::kShineName, Icons::kShineSize, [] { return Icons::PaintShine(); }});
  for (const SkinEntry& entry : skins) {
    // The painters capture copies, so the recipes stay valid after the skins list and the loop
    // variables are gone.
    out.push_back({SkinPictureName(entry), kSkinPictureSize, [entry] { return PaintSkinPicture(entry); }, true});
    // A Facets skin gets no ball pattern recipe.
    if (entry.look.pattern != SkinPattern::Facets)
      out.push_back({BallPatternName(entry), kBallPatternSize, [look = entry.look] { return PaintBallPattern(look); },
                     true});
    for (int frame = 0; frame < AdCard::kTurnFrames; ++frame)
      out.push_back({AdCard::TurnFrameName(entry, frame), AdCard::kBallPixels,
                     [entry, frame] { return AdCard::PaintTurnFrame(entry, frame); }});
  }
  return out;
}

}  // namespace ringfall::content
