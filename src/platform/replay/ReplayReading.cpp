// Reading a replay: every record checked, nothing in the bytes trusted.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "platform/replay/Replay.h"
#include "platform/replay/detail/ReplayFormat.h"

namespace ringfall::platform {

using namespace detail::replay;

namespace {

// ---- decoding: every read is checked against the end ----

class Reader {
 public:
  Reader(const char* data, size_t n) : p_(data), end_(data + n) {}
  bool ok() const { return ok_; }
  size_t left() const { return static_cast<size_t>(end_ - p_); }
  // Also true after a read that ran out of bytes, because Need moves to the end; callers therefore
  // test ok() along with it.
  bool AtEnd() const { return p_ == end_; }
  uint8_t U8() {
    if (!Need(1)) return 0;
    return static_cast<uint8_t>(*p_++);
  }
  uint16_t U16() {
    uint16_t lo = U8();
    return static_cast<uint16_t>(lo | (U8() << 8));
  }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8()) << (8 * i);
    return v;
  }
  uint64_t U64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(U8()) << (8 * i);
    return v;
  }
  // Seven bits a byte, lowest group first, the high bit meaning that more follow: AC 02 is 44 + (2
  // << 7) = 300. A tenth byte that still asks for more fails the reader.
  uint64_t Varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = U8();
      if (!ok_) return 0;
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    ok_ = false;
    return 0;
  }
  // Undoes a zigzag coding, in which the lowest bit holds the sign and small negatives stay short:
  // 0, 1, 2, 3 become 0, -1, 1, -2.
  int64_t Signed() {
    uint64_t z = Varint();
    return static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
  }
  // A count of items of at least `minBytes` each: never more than the bytes left allow.
  size_t Count(size_t minBytes) {
    uint64_t n = Varint();
    // Dividing what is left, rather than multiplying `n`, cannot overflow. With 10 bytes left and
    // items of at least 3, a count of 4 fails before anyone reserves room for it.
    if (n > left() / std::max<size_t>(1, minBytes)) ok_ = false;
    return ok_ ? static_cast<size_t>(n) : 0;
  }
  // Copies the bit pattern as it is, so NaN and infinity come through; the caller has to reject
  // them.
  float F32() {
    uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  double F64() {
    uint64_t bits = U64();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  std::string String() {
    size_t n = Count(1);
    // After a failed Count `n` is 0, but Need still refuses because the failure sticks.
    if (!Need(n)) return {};
    std::string s(p_, n);
    p_ += n;
    return s;
  }
  void Fail() { ok_ = false; }

 private:
  // Failure is sticky: once a read runs short, later ones return 0 or an empty string without
  // moving past the end. Decoders can thus read several fields in a row and test ok() once.
  bool Need(size_t n) {
    if (!ok_ || left() < n) {
      ok_ = false;
      p_ = end_;
      return false;
    }
    return true;
  }
  const char* p_;
  const char* end_;
  bool ok_ = true;
};

bool ReadEvent(Reader& r, InputEvent& e) {
  // On an exhausted reader this gives 0, which passes as a kind, so the branches below end with a
  // test of ok().
  uint8_t kind = r.U8();
  if (kind > static_cast<uint8_t>(InputEvent::Kind::ScreenSize)) return false;
  e.kind = static_cast<InputEvent::Kind>(kind);
  switch (e.kind) {
    case InputEvent::Kind::FingerDown:
    case InputEvent::Kind::FingerMove:
    case InputEvent::Kind::FingerUp: {
      int64_t finger = r.Signed();
      // Tested while still 64 bits wide, since the cast to int would turn an outsized number into
      // some other finger.
      if (finger < std::numeric_limits<int>::min() || finger > std::numeric_limits<int>::max()) return false;
      e.finger = static_cast<int>(finger);
      // Braces evaluate left to right, so x is read before y.
      e.position = {r.F32(), r.F32()};
      return r.ok() && std::isfinite(e.position.x) && std::isfinite(e.position.y);
    }
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp: {
      uint8_t key = r.U8();
      if (key > static_cast<uint8_t>(KeyCode::Escape)) return false;
      e.key = static_cast<KeyCode>(key);
      return r.ok();
    }
    case InputEvent::Kind::ScreenSize: {
      uint64_t w = r.Varint(), h = r.Varint();
      // A failed Varint returns 0 and is turned away here as well.
      if (w < 1 || h < 1 || w > 65536 || h > 65536) return false;
      e.width = static_cast<int>(w);
      e.height = static_cast<int>(h);
      return r.ok();
    }
  }
  return false;
}

bool ReadPairs(Reader& r, std::vector<std::pair<std::string, std::string>>& pairs) {
  // Even a pair of empty strings takes two bytes, one for each length.
  size_t n = r.Count(2);
  for (size_t i = 0; i < n && r.ok(); ++i) {
    std::string name = r.String();
    pairs.emplace_back(std::move(name), r.String());
  }
  return r.ok();
}

bool ReadStart(Reader& r, ReplayStart& s) {
  s.buildId = r.String();
  s.seed = r.U32();
  uint8_t smooth = r.U8();
  if (smooth > 1) return false;
  s.smoothFrameTime = smooth == 1;
  if (!ReadPairs(r, s.values)) return false;
  size_t files = r.Count(2);
  for (size_t i = 0; i < files && r.ok(); ++i) {
    std::string name = r.String();
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." ||
        name == "..")
      return false;  // a plain file name in the data folder, nothing that leaves it
    s.files.emplace_back(std::move(name), r.String());
  }
  // Bytes left over after the last field make the record invalid, even though its checksum
  // matched.
  return r.ok() && r.AtEnd();
}

// A block is a count, then for each frame a flags byte, an optional delta time, the check and the
// events. `lastDelta` belongs to the caller and lasts from block to block, so a block may open
// with a frame that repeats the delta time of the one before.
bool ReadFrames(Reader& r, std::vector<ReplayFrame>& frames, double& lastDelta) {
  // The shortest frame is three bytes: the flags and a two-byte check, with the delta time
  // repeated and no events.
  size_t n = r.Count(3);
  if (!r.ok() || frames.size() + n > static_cast<size_t>(kMaxFrames)) return false;
  for (size_t i = 0; i < n; ++i) {
    ReplayFrame f;
    uint8_t flags = r.U8();
    // The low bit says that a delta time follows, the upper seven hold the event count: flags 7
    // means a new delta time and 3 events. A count of 127 is extended by a further number, so 130
    // events are stored as 127 and then 3.
    size_t events = flags >> 1;
    if (events == 127) events += r.Count(2);
    if (flags & 1) {
      double dt = r.F64();
      // Negative values must not get through, as a negative `lastDelta` stands for "none yet".
      if (!std::isfinite(dt) || dt < 0 || dt > kMaxDelta) return false;
      lastDelta = dt;
    } else if (lastDelta < 0) {
      return false;  // "the same delta time" with none before
    }
    f.deltaTime = lastDelta;
    f.check = r.U16();
    // An event takes at least two bytes (a kind and a key), so this bounds the resize below by the
    // bytes really present. It also catches a failed extended count.
    if (!r.ok() || events > r.left() / 2) return false;
    f.events.resize(events);
    for (auto& e : f.events)
      if (!ReadEvent(r, e)) return false;
    frames.push_back(std::move(f));
  }
  return r.ok() && r.AtEnd();
}

ReplayReadResult Fail(ReplayReadStatus status, std::string message, uint16_t format = 0) {
  return {status, std::move(message), format};
}

}  // namespace

ReplayReadResult ParseReplay(const std::string& bytes, Replay& out) {
  // Starts from an empty replay. When a later record is damaged, `out` keeps what was decoded
  // before it, so the status has to be looked at first.
  out = Replay{};
  if (bytes.size() < kFileHeader || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return Fail(ReplayReadStatus::NotAReplay, "not a replay file (no replay header)");
  const uint16_t format = static_cast<uint16_t>(static_cast<uint8_t>(bytes[8]) | (static_cast<uint8_t>(bytes[9]) << 8));
  if (format > kReplayFormatVersion)
    return Fail(ReplayReadStatus::NewerFormat,
                "the replay is of format " + std::to_string(format) + ", newer than this build reads (" +
                    std::to_string(kReplayFormatVersion) + ")",
                format);
  if (format == 0) return Fail(ReplayReadStatus::Damaged, "the replay header is damaged (format 0)");
  out.start.format = format;

  size_t pos = kFileHeader;
  bool haveStart = false;
  double lastDelta = -1;
  for (int index = 0;; ++index) {
    // `pos` never passes the size, so the subtraction cannot wrap. Leaving the loop here still
    // gives Ok, with `complete` false.
    if (bytes.size() - pos < kRecordOverhead) break;  // cut short (or the end)
    const uint8_t type = static_cast<uint8_t>(bytes[pos]);
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[pos + 1 + i])) << (8 * i);
    if (length > kMaxRecord)
      return Fail(ReplayReadStatus::Damaged, "record " + std::to_string(index) + " at byte " + std::to_string(pos) +
                                                 " is damaged (impossible length)");
    // Written as a subtraction so that a large length cannot overflow a sum. It must come before
    // the checksum, which reads `length` bytes and the four after them.
    if (bytes.size() - pos - kRecordOverhead < length) break;  // cut short in the middle of a record
    const char* payload = bytes.data() + pos + 5;
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i)
      stored |= static_cast<uint32_t>(static_cast<uint8_t>(payload[length + static_cast<uint32_t>(i)])) << (8 * i);
    if (ReplayRecordChecksum(type, payload, length) != stored)
      return Fail(ReplayReadStatus::Damaged,
                  "record " + std::to_string(index) + " at byte " + std::to_string(pos) + " is damaged (checksum)");
    auto bad = [&](const char* what) {
      return Fail(ReplayReadStatus::Damaged,
                  "record " + std::to_string(index) + " at byte " + std::to_string(pos) + " is damaged (" + what + ")");
    };
    Reader r(payload, length);
    // The checksum has already passed, so from here on a failure means well-formed bytes with
    // contents that make no sense.
    if (!haveStart && type != kStart) return bad("the replay does not begin with its start");
    switch (type) {
      case kStart:
        if (haveStart) return bad("a second start");
        if (!ReadStart(r, out.start)) return bad("start");
        haveStart = true;
        break;
      case kFrames:
        if (!ReadFrames(r, out.frames, lastDelta)) return bad("frames");
        break;
      case kMark: {
        ReplayMark m;
        uint64_t frame = r.Varint();
        m.digest = r.String();
        // Compared with the frames decoded so far, so a mark cannot point beyond the blocks that
        // precede it. Being equal to their number is allowed.
        if (!r.ok() || !r.AtEnd() || frame > out.frames.size()) return bad("mark");
        m.frame = static_cast<int>(frame);
        // Playback takes marks strictly in order; two at the same frame are accepted.
        if (!out.marks.empty() && m.frame < out.marks.back().frame) return bad("marks out of order");
        out.marks.push_back(std::move(m));
        break;
      }
      case kNote: {
        ReplayNote n;
        uint64_t frame = r.Varint();
        n.name = r.String();
        // The order matters: the frame and name are checked before the pairs are read, and the end
        // is tested last.
        if (!r.ok() || frame > static_cast<uint64_t>(kMaxFrames) || !ReadPairs(r, n.values) || !r.AtEnd())
          return bad("note");
        n.frame = static_cast<int>(frame);
        out.notes.push_back(std::move(n));
        break;
      }
      case kEnd: {
        uint64_t frames = r.Varint();
        // The count has to match the frames read, so a file that lost a whole block in the middle
        // is not taken as complete.
        if (!r.ok() || !r.AtEnd() || frames != out.frames.size()) return bad("end");
        if (pos + kRecordOverhead + length != bytes.size()) return bad("bytes after the end");
        out.complete = true;
        return {};
      }
      default:
        return bad("unknown record type");
    }
    pos += kRecordOverhead + length;
  }
  // A file with a valid header but no whole start record ends up here, unlike one cut short later,
  // which is still Ok.
  if (!haveStart) return Fail(ReplayReadStatus::Damaged, "the replay is cut short before its start");
  return {};
}

ReplayReadResult ReadReplayFile(const std::filesystem::path& path, Replay& out) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return Fail(ReplayReadStatus::NotAReplay, "cannot read " + path.string() + ": " + ec.message());
  // Tested before the buffer is allocated, as the whole file is read into memory at once.
  if (size > kMaxFile) return Fail(ReplayReadStatus::Damaged, path.string() + " is too large for a replay");
  std::ifstream f(path, std::ios::binary);
  std::string bytes(static_cast<size_t>(size), '\0');
  // Fails too when the file cannot be opened or has shrunk since its size was taken. An empty file
  // gets through and is rejected by ParseReplay for lacking a header.
  if (!f.read(bytes.data(), static_cast<std::streamsize>(size)))
    return Fail(ReplayReadStatus::NotAReplay, "cannot read " + path.string());
  return ParseReplay(bytes, out);
}
}  // namespace ringfall::platform
