/*
 * Converts between audio clips and the bytes of 16-bit PCM WAV files. Encoding writes a fixed
 * 44-byte header followed by interleaved samples, and WriteWav puts those bytes in a temporary
 * file that then replaces the target. Decoding walks the chunks, remembers the fmt chunk and
 * finishes at the first data chunk, so fmt has to come first. Fields are read and written byte by
 * byte, independent of the host's byte order and alignment.
 */
#include "platform/audio/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/audio/AudioClip.h"

namespace ringfall::platform {

namespace {
constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatExtensible = 0xFFFE;

std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t ReadU32(const std::uint8_t* p) {
  // Each byte is widened before its shift, since shifting a promoted int by 24 could run into the
  // sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
bool HasTag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Writes little-endian fields into a buffer sized up front.
struct Writer {
  // Moves forward with every write and is not checked against an end, so the buffer must already
  // have room for all fields.
  std::uint8_t* p;
  // Takes 32 bits and keeps the low 16, so callers can pass products such as channels * 2 without
  // a cast.
  void U16(std::uint32_t v) {
    *p++ = static_cast<std::uint8_t>(v & 0xFF);
    *p++ = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  }
  // The low half goes first: 0x12345678 is stored as 78 56 34 12.
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Tag(const char* tag) {
    std::memcpy(p, tag, 4);
    p += 4;
  }
};

std::int16_t ToInt16(float s) {
  // Clamping comes before the cast, as converting an out-of-range float to an integer is
  // undefined. Full scale maps to 32767 and -32767.
  float scaled = std::round(std::clamp(s, -1.f, 1.f) * 32767.f);
  return static_cast<std::int16_t>(scaled);
}

// Used only to make the error for an unsupported encoding readable; unlisted tags are shown by
// number.
std::string FormatName(std::uint16_t tag) {
  switch (tag) {
    case 2:
      return "ADPCM";
    case 3:
      return "float";
    case 6:
      return "A-law";
    case 7:
      return "mu-law";
    case 0x11:
      return "IMA ADPCM";
    case 0x55:
      return "MP3";
    default:
      return "format " + std::to_string(tag);
  }
}
}  // namespace

std::vector<std::uint8_t> EncodeWav(const AudioClip& clip) {
  const std::uint32_t channels = static_cast<std::uint32_t>(clip.Channels());
  const std::uint32_t rate = static_cast<std::uint32_t>(clip.SampleRate());
  const std::size_t sampleCount = clip.FrameCount() * channels;
  // Two bytes per sample: 100 stereo frames are 200 samples and 400 data bytes, in a file of 444
  // bytes.
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(sampleCount * 2);

  std::vector<std::uint8_t> out(44 + static_cast<std::size_t>(dataBytes));
  Writer w{out.data()};
  w.Tag("RIFF");
  // The RIFF size leaves out its own tag and size field. The 36 covers the WAVE tag (4), the whole
  // fmt chunk (24) and the data chunk's header (8).
  w.U32(36 + dataBytes);
  w.Tag("WAVE");
  w.Tag("fmt ");
  w.U32(16);
  w.U16(FormatPcm);
  w.U16(channels);
  w.U32(rate);
  w.U32(rate * channels * 2);  // bytes per second
  w.U16(channels * 2);         // bytes per frame
  w.U16(16);
  w.Tag("data");
  w.U32(dataBytes);
  auto ints = clip.Int16Samples();
  auto floats = clip.FloatSamples();
  for (std::size_t i = 0; i < sampleCount; ++i) {
    // The clip's format decides which span is indexed; the other one is not touched.
    std::int16_t s = clip.Format() == SampleFormat::Int16 ? ints[i] : ToInt16(floats[i]);
    w.U16(static_cast<std::uint16_t>(s));
  }
  return out;
}

bool WriteWav(const std::filesystem::path& path, const AudioClip& clip, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::vector<std::uint8_t> bytes = EncodeWav(clip);
  // The temporary file sits beside the target, so the rename stays within one directory and a
  // failed write leaves the existing target as it was.
  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot write " + temp.string());
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Pushes buffered bytes out now, so that a full disk shows up in the check below and not
    // unnoticed in the destructor.
    out.flush();
    if (!out) return fail("cannot write " + temp.string());
  }
  // The stream was closed at the end of the scope above, which matters on systems that refuse to
  // rename an open file.
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return fail("cannot replace " + path.string());
  }
  return true;
}

// Nothing is stored in `out` until every check has passed, so a false return leaves it unchanged
// and only sets `error`.
bool DecodeWav(std::span<const std::uint8_t> bytes, WavData& out, std::string& error) {
  auto fail = [&](std::string why) {
    error = std::move(why);
    return false;
  };
  if (bytes.size() < 12) return fail(bytes.empty() ? "empty file" : "file too short for a RIFF header");
  if (!HasTag(bytes.data(), "RIFF") || !HasTag(bytes.data() + 8, "WAVE")) return fail("not a RIFF/WAVE file");

  // The RIFF size field is often wrong (streamed writers leave it 0 or -1), so the
  // chunks are walked against the real size of the bytes.
  const std::uint8_t* fmt = nullptr;
  std::uint32_t fmtSize = 0;
  std::size_t pos = 12;
  // A chunk header takes 8 bytes; fewer left over at the end are ignored.
  while (pos + 8 <= bytes.size()) {
    const std::uint8_t* header = bytes.data() + pos;
    // Held in 64 bits so that adding the offset and padding to a size near 4 GiB cannot wrap.
    const std::uint64_t size = ReadU32(header + 4);
    const std::size_t body = pos + 8;
    const std::uint64_t left = bytes.size() - body;
    if (HasTag(header, "fmt ")) {
      if (size > left) return fail("fmt chunk runs past the end of the file");
      // Guarantees that the fields read later, up to offset 15, lie inside the chunk.
      if (size < 16) return fail("fmt chunk too short");
      fmt = bytes.data() + body;
      fmtSize = static_cast<std::uint32_t>(size);
    } else if (HasTag(header, "data")) {
      if (!fmt) return fail("data chunk before the fmt chunk");
      if (size > left) return fail("data chunk longer than the file");
      std::uint16_t tag = ReadU16(fmt);
      const std::uint16_t channels = ReadU16(fmt + 2);
      const std::uint32_t rate = ReadU32(fmt + 4);
      const std::uint16_t blockAlign = ReadU16(fmt + 12);
      const std::uint16_t bits = ReadU16(fmt + 14);
      if (tag == FormatExtensible) {
        // The sub-format GUID starts with the plain format tag.
        if (fmtSize < 40 || ReadU16(fmt + 16) < 22) return fail("extensible fmt chunk too short");
        tag = ReadU16(fmt + 24);
      }
      // Tested after the extensible tag is resolved, so extensible PCM is accepted and an error
      // names the actual encoding.
      if (tag != FormatPcm) return fail("unsupported encoding: " + FormatName(tag) + " (16-bit PCM expected)");
      if (bits != 16) return fail("unsupported sample size: " + std::to_string(bits) + "-bit (16-bit expected)");
      if (channels != 1 && channels != 2) return fail(std::to_string(channels) + " channels (mono or stereo expected)");
      // Mono needs 2 and stereo 4. This also rules out a zero divisor in the remainder below.
      if (blockAlign != channels * 2) return fail("block size does not match the channel count");
      if (rate < static_cast<std::uint32_t>(AudioClip::MinSampleRate) ||
          rate > static_cast<std::uint32_t>(AudioClip::MaxSampleRate))
        return fail("sample rate " + std::to_string(rate) + " Hz is out of range");
      if (size == 0) return fail("no samples");
      // A stereo chunk of 10 bytes fails here, because it holds two and a half frames.
      if (size % blockAlign != 0) return fail("data chunk ends inside a frame");

      const std::uint8_t* data = bytes.data() + body;
      out.sampleRate = static_cast<int>(rate);
      out.channels = channels;
      out.samples.resize(static_cast<std::size_t>(size / 2));
      for (std::size_t i = 0; i < out.samples.size(); ++i)
        out.samples[i] = static_cast<std::int16_t>(ReadU16(data + 2 * i));
      return true;
    }
    // Chunks are padded to an even size; a final unpadded odd chunk is harmless.
    pos = static_cast<std::size_t>(std::min<std::uint64_t>(body + size + (size & 1), bytes.size()));
  }
  // Reached when the walk ends without a data chunk; the message tells whether a fmt chunk was
  // found.
  return fail(fmt ? "no data chunk" : "no fmt chunk");
}

}  // namespace ringfall::platform
