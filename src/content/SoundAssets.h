#pragma once
// The game's sounds as resources: "Sounds/<key>" loads an AudioClip.
#include <filesystem>
#include <span>
#include <vector>

namespace ringfall::platform {
class Resources;
}

namespace ringfall::content {

// Where the game's WAV files are looked for, in order: the assets beside an
// installed program (<program folder>/../assets/Sounds), then the sounds the
// build generated.
std::vector<std::filesystem::path> DefaultSoundFolders();

// Registers "Sounds/<key>" for every key of GameSoundKeys(), and for every other
// WAV file in `folders`. A clip is loaded on first use from the first folder
// that has "<key>.wav"; when no folder has a readable one, a game key's clip is
// synthesised instead (a damaged file is reported as a warning), so the game
// never lacks its sounds.
void RegisterSounds(platform::Resources& resources, std::span<const std::filesystem::path> folders);
void RegisterSounds(platform::Resources& resources);

}  // namespace ringfall::content
