// Writes the game's synthesised sound effects as 16-bit mono WAV files.
//   gen_sounds <output folder> [key ...]
// With no keys it writes every clip the game knows; an unknown key is an error.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "content/GameSounds.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Wav.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: gen_sounds <output folder> [key ...]\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::vector<std::string> keys(argv + 2, argv + argc);
  if (keys.empty())
    for (std::string_view key : ringfall::GameSoundKeys()) keys.emplace_back(key);

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::cerr << "gen_sounds: cannot create " << folder.string() << ": " << ec.message() << '\n';
    return 1;
  }
  int failures = 0;
  for (const std::string& key : keys) {
    ringfall::platform::AudioClipResult made = ringfall::SynthesizeGameSound(key);
    std::string error;
    if (!made) {
      error = made.error;
    } else if (ringfall::platform::WriteWav(folder / (key + ".wav"), *made.clip, &error)) {
      continue;
    }
    std::cerr << "gen_sounds: " << key << ": " << error << '\n';
    ++failures;
  }
  return failures ? 1 : 0;
}
