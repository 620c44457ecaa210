/*
 * Offers sounds as "Sounds/<key>" resources and reads no clip until one is asked for. Registration
 * gathers keys from GameSoundKeys and from the WAV files in the given folders, and gives each key
 * a factory that calls LoadSound. LoadSound tries the folders in order and then, for a game key,
 * synthesises the clip.
 */
#include "content/SoundAssets.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "content/GameSounds.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Resources.h"
#include "platform/io/Files.h"
#include "platform/log/Debug.h"

namespace ringfall::content {

namespace fs = std::filesystem;
using platform::AudioClip;
using platform::Debug;

namespace {

constexpr const char* Folder = "Sounds";

bool IsGameKey(const std::string& key) {
  auto keys = GameSoundKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::shared_ptr<AudioClip> Shared(std::shared_ptr<const AudioClip> clip) {
  // Clips never change once made; resources hand them out as plain AudioClip.
  return std::const_pointer_cast<AudioClip>(std::move(clip));
}

// A damaged file does not end the search: a bad copy in the first folder logs a warning and the
// second folder is tried. The result is null when a key outside GameSoundKeys has no readable
// file, or when synthesis fails.
std::shared_ptr<AudioClip> LoadSound(const std::string& key, const std::vector<fs::path>& folders) {
  for (const fs::path& folder : folders) {
    const fs::path file = folder / (key + ".wav");
    if (!platform::Files::Exists(file)) continue;
    platform::AudioClipResult loaded = AudioClip::LoadWav(file);
    if (loaded) return Shared(std::move(loaded.clip));
    Debug::LogWarning(std::string("Sound ") + Folder + "/" + key + " is damaged: " + loaded.error);
  }
  if (!IsGameKey(key)) return nullptr;
  platform::AudioClipResult made = SynthesizeGameSound(key);
  if (!made) {
    Debug::LogError(made.error);
    return nullptr;
  }
  return Shared(std::move(made.clip));
}

}  // namespace

std::vector<fs::path> DefaultSoundFolders() {
  std::vector<fs::path> folders;
  if (fs::path exe = platform::ExecutableFolder(); !exe.empty())
    folders.push_back((exe / ".." / "assets" / Folder).lexically_normal());
  const fs::path generated = fs::path(RINGFALL_GENERATED_ASSETS) / Folder;
  // From the build tree both can be the same folder.
  if (folders.empty() || folders.front() != generated.lexically_normal()) folders.push_back(generated);
  return folders;
}

void RegisterSounds(platform::Resources& resources, std::span<const fs::path> folderList) {
  // The factories run after this call, and the overload below passes a temporary vector, so the
  // paths are copied once and shared by the factories.
  auto folders = std::make_shared<const std::vector<fs::path>>(folderList.begin(), folderList.end());
  // A set, so a game key that also has a WAV file gets one factory.
  std::set<std::string> keys;
  for (std::string_view key : GameSoundKeys()) keys.emplace(key);
  for (const fs::path& folder : *folders)
    for (const fs::path& file : platform::Files::List(folder))
      if (file.extension() == ".wav") keys.insert(file.stem().string());
  for (const std::string& key : keys)
    resources.AddFactory<AudioClip>(std::string(Folder) + "/" + key,
                                    [key, folders] { return LoadSound(key, *folders); });
}

void RegisterSounds(platform::Resources& resources) { RegisterSounds(resources, DefaultSoundFolders()); }

}  // namespace ringfall::content
