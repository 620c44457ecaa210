/*
 * Builds immutable clips from samples, WAV bytes or a WAV file and reports failures as a message
 * instead of throwing one of its own. The ways in form a chain: LoadWav reads the file and hands
 * the bytes to FromWav, which decodes them and hands the samples to FromInt16. FromInt16 and
 * FromFloat check the layout before constructing, so the constructor and Sample can rely on it.
 * The id counter is the one piece of state the clips share.
 */
#include "platform/audio/AudioClip.h"

#include <atomic>
#include <cmath>
#include <fstream>
#include <utility>

#include "platform/audio/Wav.h"

namespace ringfall::platform {

namespace {
// Relaxed order is enough because the ids need only differ; no other data is published through the
// counter. Counting starts at 1.
std::uint64_t NextClipId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// The checks shared by every way of making a clip; empty when the layout is fine.
std::string CheckLayout(int sampleRate, int channels, std::size_t sampleCount) {
  if (sampleRate < AudioClip::MinSampleRate || sampleRate > AudioClip::MaxSampleRate)
    return "sample rate " + std::to_string(sampleRate) + " Hz is out of range";
  if (channels != 1 && channels != 2) return std::to_string(channels) + " channels (only mono and stereo play)";
  if (sampleCount == 0) return "no samples";
  // The channel check above has already limited the divisor to 1 or 2. For stereo, 7 samples fail
  // here while 8 make 4 frames.
  if (sampleCount % static_cast<std::size_t>(channels) != 0) return "sample count is not a whole number of frames";
  return {};
}

AudioClipResult Failure(const std::string& name, const std::string& why) {
  return {nullptr, "audio clip \"" + name + "\": " + why};
}

constexpr std::uintmax_t MaxWavFileBytes = 256u << 20;
}  // namespace

// Expects exactly one non-empty vector and a checked channel count. The format and frame count are
// read from the parameters before those are moved from, which holds only while both members are
// declared ahead of the sample vectors.
AudioClip::AudioClip(Token, std::string name_, int sampleRate_, int channels_, std::vector<std::int16_t> int16_,
                     std::vector<float> float_)
    : name(std::move(name_)),
      sampleRate(sampleRate_),
      channels(channels_),
      format(int16_.empty() ? SampleFormat::Float32 : SampleFormat::Int16),
      frames((int16_.empty() ? float_.size() : int16_.size()) / static_cast<std::size_t>(channels_)),
      int16Samples(std::move(int16_)),
      floatSamples(std::move(float_)),
      id(NextClipId()) {}

AudioClipResult AudioClip::FromInt16(std::string name, int sampleRate, int channels,
                                     std::vector<std::int16_t> samples) {
  if (std::string why = CheckLayout(sampleRate, channels, samples.size()); !why.empty()) return Failure(name, why);
  auto clip = std::make_shared<const AudioClip>(Token{}, std::move(name), sampleRate, channels, std::move(samples),
                                                std::vector<float>{});
  return {std::move(clip), {}};
}

AudioClipResult AudioClip::FromFloat(std::string name, int sampleRate, int channels, std::vector<float> samples) {
  if (std::string why = CheckLayout(sampleRate, channels, samples.size()); !why.empty()) return Failure(name, why);
  // A NaN would pass through the clamp in DeviceState::BufferFor and has no meaningful 16-bit
  // value to round to.
  for (float s : samples)
    if (!std::isfinite(s)) return Failure(name, "a sample is not a finite number");
  auto clip = std::make_shared<const AudioClip>(Token{}, std::move(name), sampleRate, channels,
                                                std::vector<std::int16_t>{}, std::move(samples));
  return {std::move(clip), {}};
}

AudioClipResult AudioClip::FromWav(std::string name, std::span<const std::uint8_t> bytes) {
  WavData wav;
  std::string why;
  if (!DecodeWav(bytes, wav, why)) return Failure(name, why);
  return FromInt16(std::move(name), wav.sampleRate, wav.channels, std::move(wav.samples));
}

AudioClipResult AudioClip::LoadWav(const std::filesystem::path& path) {
  std::string name = path.stem().string();
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return Failure(name, "cannot read " + path.string() + ": " + ec.message());
  // Tested before the allocation below, so an oversized file never claims memory. A file of
  // exactly 256 MiB still passes.
  if (size > MaxWavFileBytes) return Failure(name, path.string() + " is too large for a sound clip");
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // A short read also sets the fail state, so a file that shrank after its size was taken ends as
  // an error.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return Failure(name, "cannot read " + path.string());
  AudioClipResult result = FromWav(name, bytes);
  if (!result) result.error += " (" + path.string() + ")";
  return result;
}

float AudioClip::Sample(std::size_t frame, int channel) const {
  // Interleaved index: in stereo, frame 3 of channel 1 is sample 3 * 2 + 1 = 7. Neither argument
  // is checked here.
  std::size_t i = frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel);
  // Dividing by 32768 maps -32768 to exactly -1, and 32767 to just under 1.
  if (format == SampleFormat::Int16) return static_cast<float>(int16Samples[i]) / 32768.f;
  return floatSamples[i];
}

}  // namespace ringfall::platform
