#pragma once
// The play's sound effects go out through the sound manager; without one (the
// run is quitting, a scene tried on its own) they are silent.
#include <string>

#include "services/SoundManager.h"

namespace ringfall {

inline void Sfx(const std::string& key, float pitch) {
  if (auto* s = SoundManager::Instance()) s->PlaySFX(key, pitch);
}

}  // namespace ringfall
