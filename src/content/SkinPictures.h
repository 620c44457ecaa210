#pragma once
// The skins' pictures for the screens (the shop, the item popup, the level-complete
// screen, the HUD's badge): each ball painted on the CPU from its look, the way
// the game draws it (the same key light, sky and ground ambient, a highlight as
// glossy as the skin), with its smiling face, anti-aliased and clear outside the
// ball. The same picture on every machine and in every headless run.
#include <memory>
#include <string>
#include <vector>

#include "content/SkinCatalogue.h"

namespace ringfall::platform {
class Resources;
class Sprite;
class Texture2D;
}  // namespace ringfall::platform

namespace ringfall::content {

// Pixels of a picture's side.
inline constexpr int kSkinPictureSize = 256;

// The ball of `entry` on a square picture of `size` pixels (at least 8), the ball
// filling it but for a small margin.
std::shared_ptr<platform::Texture2D> PaintSkinPicture(const SkinEntry& entry, int size = kSkinPictureSize);
// The same ball turned by `turnDeg` degrees about its vertical axis (the face turns away).
std::shared_ptr<platform::Texture2D> PaintBall(const SkinLook& look, int size, float turnDeg);

// The file name of the entry's picture among the build's pictures (content/Pictures.h).
std::string SkinPictureName(const SkinEntry& entry);

// Registers the sprite "Sprites/" + image for every entry, made on first load
// (read from the build's pictures, else painted).
// Load one with `resources.LoadShared<Sprite>("Sprites/" + image)`.
void RegisterSkinPictures(platform::Resources& resources, const std::vector<SkinEntry>& entries);

}  // namespace ringfall::content
