/*
 * Checks the WAV encoder and decoder and the factories that build a clip from samples in memory.
 * Most decoder tests start from one valid encoding of a stereo ramp, patch, extend or cut its
 * bytes at known offsets, and hand the result to AudioClip::FromWav. A result tests as true when
 * it holds a clip; otherwise the tests look for its error text. The offsets hold only while
 * EncodeWav writes a 16-byte fmt body directly followed by the data header, so a change to that
 * layout breaks the patches here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Wav.h"

using namespace ringfall::platform;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first, the order RIFF fields use, whatever the host's own order: 0xFFFE
// becomes FE FF. It overwrites in place, so b must already hold at + 2 bytes.
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// Gives 1001 frames: a ramp of 1000 and one frame of extremes. The left channel climbs from -16000
// to 15968 and the right falls from 0 to -6993, so swapped or shifted channels cannot go unnoticed
// and no cast overflows.
std::shared_ptr<const AudioClip> StereoRamp() {
  std::vector<std::int16_t> s;
  for (int i = 0; i < 1000; ++i) {
    s.push_back(static_cast<std::int16_t>(i * 32 - 16000));
    s.push_back(static_cast<std::int16_t>(-i * 7));
  }
  s.push_back(std::numeric_limits<std::int16_t>::min());
  s.push_back(std::numeric_limits<std::int16_t>::max());
  return AudioClip::FromInt16("ramp", 22050, 2, s).clip;
}

// A valid file laid out as EncodeWav writes it: fmt at 12, data header at 36.
Bytes ValidWav() { return EncodeWav(*StereoRamp()); }

TEST(Wav, EncodedClipDecodesToTheSameSamples) {
  auto clip = StereoRamp();
  AudioClipResult back = AudioClip::FromWav("copy", EncodeWav(*clip));
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(back.clip->Name(), "copy");
  EXPECT_EQ(back.clip->SampleRate(), 22050);
  EXPECT_EQ(back.clip->Channels(), 2);
  EXPECT_EQ(back.clip->FrameCount(), 1001u);
  EXPECT_FLOAT_EQ(back.clip->Length(), 1001.f / 22050.f);
  // The sizes must match before the comparison, because this form of std::equal reads as many
  // samples from the second range as the first one has.
  ASSERT_EQ(back.clip->Int16Samples().size(), clip->Int16Samples().size());
  EXPECT_TRUE(std::equal(clip->Int16Samples().begin(), clip->Int16Samples().end(), back.clip->Int16Samples().begin()));
  // Frame 1000 is the one with the extremes; its left sample of -32768 has to read as full scale.
  EXPECT_FLOAT_EQ(back.clip->Sample(1000, 0), -1.f);
}

TEST(Wav, FileRoundTripNamesTheClipAfterTheFile) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "ringfall_wav_round_trip";
  std::filesystem::create_directories(dir);
  auto clip = AudioClip::FromFloat("tone", 44100, 1, {0.f, 0.5f, -0.5f, 1.5f, -1.f, 0.25f}).clip;
  std::string error;
  ASSERT_TRUE(WriteWav(dir / "jump.wav", *clip, &error)) << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "jump.wav.tmp"));
  AudioClipResult back = AudioClip::LoadWav(dir / "jump.wav");
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(back.clip->Name(), "jump");
  EXPECT_EQ(back.clip->Format(), SampleFormat::Int16);
  const std::int16_t expected[] = {0, 16384, -16384, 32767, -32767, 8192};  // float clamps to [-1, 1]
  ASSERT_EQ(back.clip->Int16Samples().size(), std::size(expected));
  // Half scale is 16383.5 when multiplied by 32767 and 16384 by 32768, so a tolerance of one
  // leaves the scale and the rounding open.
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_NEAR(back.clip->Int16Samples()[i], expected[i], 1);

  AudioClipResult missing = AudioClip::LoadWav(dir / "nothing.wav");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("nothing"), std::string::npos);
  // The parent folder does not exist, and the writer must report that instead of creating it.
  EXPECT_FALSE(WriteWav(dir / "no_such_dir" / "x.wav", *clip, &error));
  std::filesystem::remove_all(dir);
}

TEST(Wav, ToleratesExtraChunksOddPaddingAndExtensibleHeaders) {
  Bytes wav = ValidWav();
  // An odd-sized LIST chunk (with its pad byte) between fmt and data.
  Bytes list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // The chunk goes in at 36 and moves the data header to 48. Its size field says 3 but its body
  // takes 4 bytes, so a reader that forgot the pad would look for the next header at 47.
  wav.insert(wav.begin() + 36, list.begin(), list.end());
  Put32(wav, 4, 0xFFFFFFFF);  // streamed writers leave the RIFF size unset
  AudioClipResult r = AudioClip::FromWav("x", wav);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.clip->FrameCount(), 1001u);

  // WAVE_FORMAT_EXTENSIBLE carrying plain PCM.
  Bytes ext = ValidWav();
  Bytes extra(24, 0);
  Put16(extra, 0, 22);  // cbSize
  Put16(extra, 2, 16);  // valid bits
  Put32(extra, 4, 3);   // channel mask
  Put16(extra, 8, 1);   // sub-format: PCM
  ext.insert(ext.begin() + 36, extra.begin(), extra.end());
  // The basic 16 bytes and the 24 added ones make 40. Without the new size, the reader would take
  // the extension for the next chunk header.
  Put32(ext, 16, 40);
  Put16(ext, 20, 0xFFFE);
  r = AudioClip::FromWav("x", ext);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.clip->Channels(), 2);
}

TEST(Wav, MalformedFilesAreRejected) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
    const char* reason;  // part of the error text
  };
  // Offsets patched below: 16 fmt size, 20 format tag, 22 channels, 24 sample rate, 32 block size,
  // 34 bits per sample, 40 data size. The 8-bit case also sets the block size to 2, which fits two
  // 8-bit channels, so that only the depth is at fault. Six data bytes are one and a half stereo
  // frames of 4 bytes.
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, "empty"},
      {"truncated header", [](Bytes& b) { b.resize(10); }, "short"},
      {"wrong magic", [](Bytes& b) { b[0] = 'R', b[1] = 'I', b[2] = 'F', b[3] = 'X'; }, "RIFF"},
      {"not WAVE", [](Bytes& b) { std::memcpy(b.data() + 8, "AVI ", 4); }, "RIFF"},
      {"header only", [](Bytes& b) { b.resize(12); }, "fmt"},
      {"fmt cut short", [](Bytes& b) { b.resize(30); }, "fmt"},
      {"fmt too small", [](Bytes& b) { Put32(b, 16, 8); }, "fmt chunk too short"},
      {"no data chunk", [](Bytes& b) { b.resize(36); }, "data"},
      {"data longer than the file", [](Bytes& b) { Put32(b, 40, static_cast<std::uint32_t>(b.size())); }, "longer"},
      {"data size -1", [](Bytes& b) { Put32(b, 40, 0xFFFFFFFF); }, "longer"},
      {"8-bit", [](Bytes& b) { Put16(b, 34, 8), Put16(b, 32, 2); }, "8-bit"},
      {"24-bit", [](Bytes& b) { Put16(b, 34, 24); }, "24-bit"},
      {"ADPCM", [](Bytes& b) { Put16(b, 20, 2); }, "ADPCM"},
      {"float", [](Bytes& b) { Put16(b, 20, 3); }, "float"},
      {"three channels", [](Bytes& b) { Put16(b, 22, 3); }, "channels"},
      {"no channels", [](Bytes& b) { Put16(b, 22, 0); }, "channels"},
      {"zero sample rate", [](Bytes& b) { Put32(b, 24, 0); }, "rate"},
      {"block size wrong", [](Bytes& b) { Put16(b, 32, 2); }, "block"},
      {"no samples", [](Bytes& b) { Put32(b, 40, 0), b.resize(44); }, "no samples"},
      {"half a frame", [](Bytes& b) { Put32(b, 40, 6), b.resize(50); }, "frame"},
      {"data before fmt", [](Bytes& b) { std::memcpy(b.data() + 12, "data", 4); }, "before"},
  };
  for (const Case& c : cases) {
    Bytes wav = ValidWav();
    c.spoil(wav);
    AudioClipResult r = AudioClip::FromWav("bad", wav);
    EXPECT_FALSE(r) << c.what;
    // The text must name the defect, so a file refused for some other reason still fails its case.
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.what << ": " << r.error;
  }
}

TEST(Wav, EveryTruncationFailsCleanly) {
  const Bytes wav = ValidWav();
  // Stops one byte short of the whole file, which would decode. Cuts inside the samples leave a
  // data size larger than what follows it.
  for (std::size_t n = 0; n < wav.size(); ++n) {
    AudioClipResult r = AudioClip::FromWav("cut", std::span(wav.data(), n));
    ASSERT_FALSE(r) << n << " bytes";
    ASSERT_FALSE(r.error.empty());
  }
}

TEST(AudioClip, SamplesInMemoryAreChecked) {
  struct Case {
    const char* what;
    int rate, channels;
    std::vector<float> samples;
  };
  // The bad value in the NaN case sits between two good ones, so checking just the first or last
  // sample is not enough.
  const Case bad[] = {
      {"no samples", 44100, 1, {}},
      {"three channels", 44100, 3, {0, 0, 0}},
      {"half a stereo frame", 44100, 2, {0, 0, 0}},
      {"rate too low", 10, 1, {0}},
      {"rate too high", 10'000'000, 1, {0}},
      {"not a number", 44100, 1, {0, std::nanf(""), 0}},
      {"infinite", 44100, 1, {std::numeric_limits<float>::infinity()}},
  };
  for (const Case& c : bad) {
    AudioClipResult r = AudioClip::FromFloat("x", c.rate, c.channels, c.samples);
    EXPECT_FALSE(r) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
  }
  EXPECT_FALSE(AudioClip::FromInt16("x", 44100, 2, {1, 2, 3}));

  AudioClipResult ok = AudioClip::FromFloat("stereo", 48000, 2, {0.1f, -0.2f, 0.3f, -0.4f});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok.clip->Format(), SampleFormat::Float32);
  EXPECT_EQ(ok.clip->FrameCount(), 2u);
  EXPECT_FLOAT_EQ(ok.clip->Sample(1, 1), -0.4f);
  // Two clips of the same name still get different ids, so the name cannot stand in for the
  // identity.
  EXPECT_NE(ok.clip->Id(), AudioClip::FromFloat("stereo", 48000, 2, {0, 0}).clip->Id());
}

}  // namespace
