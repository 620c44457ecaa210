#pragma once
// The screens' icons, drawn in code: white shapes with soft edges, one stroke
// width, tinted by whatever draws them. Each is made once and shared; the
// build paints them ahead (content/Pictures.h).
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Sprite.h"
#include "platform/ui/Texture2D.h"

namespace ringfall::content::Icons {

enum class Kind {
  Sound,      // a speaker with two waves
  SoundOff,   // the speaker, crossed
  Vibration,  // a phone with side marks
  VibrationOff,
  Shop,     // a bag
  Star,     // a filled five-pointed star
  Close,    // an x
  Hand,     // a pointing hand
  Restart,  // a circular arrow
  Video,    // a play triangle in a frame
  Lock,     // a padlock
  Coin,     // a coin with a rim and a star
  Back,     // an arrow pointing left
  Gift,     // a box with a ribbon and a bow
};

// The icon on a square of `Size` pixels.
inline constexpr int Size = 128;
std::shared_ptr<platform::Sprite> Get(Kind kind);
// Soft rays about a glowing middle, turned behind a newly unlocked skin.
std::shared_ptr<platform::Sprite> Shine();

// For the build's pictures: every kind, each one's file name, and the painters.
std::vector<Kind> AllKinds();
std::string PictureName(Kind kind);
inline constexpr const char* kShineName = "shine";
inline constexpr int kShineSize = 512;
std::shared_ptr<platform::Texture2D> Paint(Kind kind);
std::shared_ptr<platform::Texture2D> PaintShine();

}  // namespace ringfall::content::Icons
