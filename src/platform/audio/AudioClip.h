#pragma once
// A sound held in memory: PCM samples (16-bit or float), interleaved when stereo.
// Clips are immutable once made and shared between everything that plays them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ringfall::platform {

class AudioClip;

enum class SampleFormat { Int16, Float32 };

// What making or loading a clip gives back: the clip, or why there is none.
struct AudioClipResult {
  std::shared_ptr<const AudioClip> clip;
  std::string error;  // empty when `clip` is set

  explicit operator bool() const { return clip != nullptr; }
};

class AudioClip {
 public:
  static constexpr int MinSampleRate = 1000;
  static constexpr int MaxSampleRate = 384000;

  // Clips from samples in memory. Fails when the rate is outside
  // [MinSampleRate, MaxSampleRate], the channel count is not 1 or 2, there are no
  // samples, the sample count is not a whole number of frames, or (float) a sample
  // is not finite.
  static AudioClipResult FromInt16(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples);
  static AudioClipResult FromFloat(std::string name, int sampleRate, int channels, std::vector<float> samples);

  // A clip from RIFF/WAVE bytes holding 16-bit PCM, mono or stereo. Anything else
  // (malformed, truncated, 8-bit, float or compressed data) is an error result.
  static AudioClipResult FromWav(std::string name, std::span<const std::uint8_t> bytes);
  // As FromWav, reading the file; the clip is named after the file's stem.
  static AudioClipResult LoadWav(const std::filesystem::path& path);

  const std::string& Name() const { return name; }
  int SampleRate() const { return sampleRate; }
  int Channels() const { return channels; }
  SampleFormat Format() const { return format; }
  std::size_t FrameCount() const { return frames; }
  // Seconds at pitch 1.
  float Length() const { return static_cast<float>(frames) / static_cast<float>(sampleRate); }

  // The interleaved samples in the clip's own format; the other span is empty.
  std::span<const std::int16_t> Int16Samples() const { return int16Samples; }
  std::span<const float> FloatSamples() const { return floatSamples; }
  // One sample scaled to [-1, 1] whatever the format; frame < FrameCount(), channel < Channels().
  float Sample(std::size_t frame, int channel = 0) const;

  // Unique in the process; sound devices key their uploaded buffers on it.
  std::uint64_t Id() const { return id; }

 private:
  struct Token {};

 public:
  AudioClip(Token, std::string name, int sampleRate, int channels, std::vector<std::int16_t> int16Samples,
            std::vector<float> floatSamples);

 private:
  std::string name;
  int sampleRate;
  int channels;
  SampleFormat format;
  std::size_t frames;
  std::vector<std::int16_t> int16Samples;
  std::vector<float> floatSamples;
  std::uint64_t id;
};

}  // namespace ringfall::platform
