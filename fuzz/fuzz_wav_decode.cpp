// Feeds arbitrary bytes to the WAV reader the game loads its sounds with. Nothing
// may crash, leak or read outside the bytes; what is accepted is mono or stereo at a
// rate a clip takes, whole frames, and a clip made of it writes a file that reads
// back to the same samples.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Wav.h"

namespace {

using ringfall::platform::AudioClip;
using ringfall::platform::DecodeWav;
using ringfall::platform::WavData;

void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  WavData wav;
  std::string error;
  const bool ok = DecodeWav(bytes, wav, error);
  Require(ok == error.empty());
  auto clip = AudioClip::FromWav("fuzz", bytes);
  Require(!clip || ok);
  if (!ok) return 0;
  Require(wav.channels == 1 || wav.channels == 2);
  Require(wav.sampleRate > 0);
  Require(wav.samples.size() % static_cast<size_t>(wav.channels) == 0);
  if (!clip) return 0;  // e.g. no samples, or a rate no clip plays at
  Require(clip.clip->SampleRate() == wav.sampleRate && clip.clip->Channels() == wav.channels);
  const std::vector<uint8_t> written = ringfall::platform::EncodeWav(*clip.clip);
  WavData again;
  Require(DecodeWav(written, again, error));
  Require(again.sampleRate == wav.sampleRate && again.channels == wav.channels && again.samples == wav.samples);
  return 0;
}
