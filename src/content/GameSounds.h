#pragma once
// The game's sound effects, made in code. The build writes them as WAV files into
// the generated "Sounds" folder (tools/gen_sounds); the game can also make a clip
// at start-up when its file is missing.
#include <span>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace ringfall {

// Keys of every clip below, as the sound manager looks them up in "Sounds".
std::span<const std::string_view> GameSoundKeys();

// The clip for `key` (16-bit mono, 44.1 kHz), named `key`; an error result for a
// key that is not in GameSoundKeys(). The same key gives the same samples every time.
platform::AudioClipResult SynthesizeGameSound(std::string_view key);

}  // namespace ringfall
