#pragma once
// The screens' icons, drawn in code: white shapes with soft edges, one stroke
// width, tinted by whatever draws them. Each is made once and shared.
#include <memory>

#include "platform/ui/Sprite.h"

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
};

// The icon on a square of `Size` pixels.
inline constexpr int Size = 128;
std::shared_ptr<platform::Sprite> Get(Kind kind);

}  // namespace ringfall::content::Icons
