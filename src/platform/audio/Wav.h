#pragma once
// RIFF/WAVE encoding of clips: 16-bit PCM, the format the game's sounds ship in.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace ringfall::platform {

class AudioClip;

// The clip as a 16-bit PCM WAV file; float clips are clamped to [-1, 1] and rounded.
std::vector<std::uint8_t> EncodeWav(const AudioClip& clip);

// Writes EncodeWav(clip) to `path`, replacing the file through a temporary one so
// a reader never sees half a file. On failure returns false and sets `error`.
bool WriteWav(const std::filesystem::path& path, const AudioClip& clip, std::string* error = nullptr);

// Parsed 16-bit PCM content of a WAV file.
struct WavData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;  // interleaved
};

// Parses RIFF/WAVE bytes. Returns false with a reason in `error` for anything that
// is not well-formed 16-bit PCM, mono or stereo; never reads outside `bytes`.
bool DecodeWav(std::span<const std::uint8_t> bytes, WavData& out, std::string& error);

}  // namespace ringfall::platform
