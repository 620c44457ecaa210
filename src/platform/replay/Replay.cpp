/*
 * Stores a run as a file of checksummed records, reads such files back, and supplies the backends
 * that record and replay a run. While recording, RecordingBackend collects each frame's time step
 * and input, and its end-of-frame hook hands them with a state check to ReplayWriter, which packs
 * frames into blocks. ParseReplay walks the records and rebuilds a Replay. ReplayBackend feeds its
 * frames to the engine in the same order and remembers the earliest point where the run differs.
 * The Put functions and Reader must agree on every field's order and width.
 */
#include "platform/replay/Replay.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "platform/log/Debug.h"

namespace ringfall::platform {

namespace {

constexpr char kMagic[8] = {'R', 'F', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr size_t kFileHeader = sizeof kMagic + 2;
constexpr size_t kRecordOverhead = 1 + 4 + 4;  // type, length, CRC
// A longer length is reported as damage instead of being taken for a record that was cut short.
constexpr uint32_t kMaxRecord = 64u << 20;
constexpr size_t kMaxFile = 256u << 20;
// Frame numbers are held in int, and this limit keeps those read from a file well inside its
// range.
constexpr int kMaxFrames = 50'000'000;
constexpr int kFramesPerBlock = 600;  // frames are written at least every ten seconds of play
constexpr double kMaxDelta = 60.0;

// These values are stored in the files, so renumbering them would make existing replays
// unreadable.
enum RecordType : uint8_t { kStart = 1, kFrames = 2, kMark = 3, kEnd = 4, kNote = 5 };

// Passing an earlier result as crc continues that checksum: Crc32(b, m, Crc32(a, n)) equals the
// checksum of a followed by b. The inversions at entry and exit are what make this chaining work.
uint32_t Crc32(const char* data, size_t n, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// ---- encoding ----

void PutU8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }
// Integers go out low byte first whatever the machine's own order: 0x1234 is stored as 34 12.
void PutU16(std::string& out, uint16_t v) {
  PutU8(out, static_cast<uint8_t>(v));
  PutU8(out, static_cast<uint8_t>(v >> 8));
}
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) PutU8(out, static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) PutU8(out, static_cast<uint8_t>(v >> (8 * i)));
}
// Seven bits go into each byte, lowest first, and a set top bit says that more follow. 300 becomes
// AC 02: its low seven bits are 2C, and 2 remains after the shift.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    PutU8(out, static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  PutU8(out, static_cast<uint8_t>(v));
}
// Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
// become 0, 1, 2, 3.
void PutSigned(std::string& out, int64_t v) {
  PutVarint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}
// The bits are copied rather than converted to text, so the value reads back exactly.
void PutF32(std::string& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  PutU32(out, bits);
}
void PutF64(std::string& out, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  PutU64(out, bits);
}
void PutString(std::string& out, const std::string& s) {
  PutVarint(out, s.size());
  out += s;
}

// The kind byte decides which fields follow, and ReadEvent must read them in the same order. The
// shortest event is a key event of two bytes, a minimum that ReadFrames uses to bound event
// counts.
void PutEvent(std::string& out, const InputEvent& e) {
  PutU8(out, static_cast<uint8_t>(e.kind));
  switch (e.kind) {
    case InputEvent::Kind::FingerDown:
    case InputEvent::Kind::FingerMove:
    case InputEvent::Kind::FingerUp:
      PutSigned(out, e.finger);
      PutF32(out, e.position.x);
      PutF32(out, e.position.y);
      break;
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp:
      PutU8(out, static_cast<uint8_t>(e.key));
      break;
    case InputEvent::Kind::ScreenSize:
      PutVarint(out, static_cast<uint64_t>(e.width));
      PutVarint(out, static_cast<uint64_t>(e.height));
      break;
  }
}

// ---- decoding: every read is checked against the end ----

class Reader {
 public:
  // Reads directly from the caller's bytes, which must outlive the reader. A read that fails
  // returns zero or an empty string and clears ok_, so a caller can read several fields and test
  // ok() once.
  Reader(const char* data, size_t n) : p_(data), end_(data + n) {}
  bool ok() const { return ok_; }
  size_t left() const { return static_cast<size_t>(end_ - p_); }
  bool AtEnd() const { return p_ == end_; }
  uint8_t U8() {
    if (!Need(1)) return 0;
    return static_cast<uint8_t>(*p_++);
  }
  uint16_t U16() {
    // The low byte is read in its own statement because the operands of | have no fixed order of
    // evaluation.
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
  uint64_t Varint() {
    uint64_t v = 0;
    // Ten bytes at most cover 64 bits; a tenth byte that still announces another is an error.
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = U8();
      if (!ok_) return 0;
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    ok_ = false;
    return 0;
  }
  int64_t Signed() {
    uint64_t z = Varint();
    // Undoes PutSigned: 3 gives 1 ^ -1, which is -2.
    return static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
  }
  // A count of items of at least `minBytes` each: never more than the bytes left allow.
  size_t Count(size_t minBytes) {
    uint64_t n = Varint();
    // Dividing the bytes left, instead of multiplying the count, cannot overflow however large the
    // stored count is.
    if (n > left() / std::max<size_t>(1, minBytes)) ok_ = false;
    return ok_ ? static_cast<size_t>(n) : 0;
  }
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
    if (!Need(n)) return {};
    std::string s(p_, n);
    p_ += n;
    return s;
  }
  void Fail() { ok_ = false; }

 private:
  bool Need(size_t n) {
    if (!ok_ || left() < n) {
      // The failure is sticky, and moving to the end makes left() zero, so no later read can pick
      // up bytes from the wrong place.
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
  uint8_t kind = r.U8();
  // The test takes ScreenSize as the highest kind, so a kind added after it is refused until this
  // changes. A failed read gives 0 and passes here; the r.ok() in the branches catches it.
  if (kind > static_cast<uint8_t>(InputEvent::Kind::ScreenSize)) return false;
  e.kind = static_cast<InputEvent::Kind>(kind);
  switch (e.kind) {
    case InputEvent::Kind::FingerDown:
    case InputEvent::Kind::FingerMove:
    case InputEvent::Kind::FingerUp: {
      int64_t finger = r.Signed();
      // Checked while still 64 bits wide, since narrowing first would turn an out-of-range id into
      // a different finger.
      if (finger < std::numeric_limits<int>::min() || finger > std::numeric_limits<int>::max()) return false;
      e.finger = static_cast<int>(finger);
      // Braces evaluate from left to right, so x is read before y as PutEvent wrote them.
      e.position = {r.F32(), r.F32()};
      return r.ok() && std::isfinite(e.position.x) && std::isfinite(e.position.y);
    }
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp: {
      uint8_t key = r.U8();
      // Escape is taken as the highest key code; a code added after it needs this limit moved.
      if (key > static_cast<uint8_t>(KeyCode::Escape)) return false;
      e.key = static_cast<KeyCode>(key);
      return r.ok();
    }
    case InputEvent::Kind::ScreenSize: {
      uint64_t w = r.Varint(), h = r.Varint();
      // The range is tested before the casts to int, and the zero that a failed Varint returns is
      // refused here as well.
      if (w < 1 || h < 1 || w > 65536 || h > 65536) return false;
      e.width = static_cast<int>(w);
      e.height = static_cast<int>(h);
      return r.ok();
    }
  }
  return false;
}

void PutPairs(std::string& out, const std::vector<std::pair<std::string, std::string>>& pairs) {
  PutVarint(out, pairs.size());
  for (auto& [k, v] : pairs) {
    PutString(out, k);
    PutString(out, v);
  }
}

bool ReadPairs(Reader& r, std::vector<std::pair<std::string, std::string>>& pairs) {
  // A pair takes at least two bytes, the length bytes of two empty strings.
  size_t n = r.Count(2);
  for (size_t i = 0; i < n && r.ok(); ++i) {
    // The name is read before the call because function arguments have no fixed order of
    // evaluation, and the value follows the name in the bytes.
    std::string name = r.String();
    pairs.emplace_back(std::move(name), r.String());
  }
  return r.ok();
}

// With duplicate names the first pair wins. The pointer refers into the list, so it is valid only
// until the list changes.
const std::string* FindValue(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& name) {
  for (auto& [k, v] : pairs)
    if (k == name) return &v;
  return nullptr;
}

bool ReadStart(Reader& r, ReplayStart& s) {
  // The fields follow the order in which ReplayWriter::Open writes them, and bytes left over at
  // the end make the record invalid.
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
  return r.ok() && r.AtEnd();
}

// lastDelta belongs to the caller because it carries over between blocks: the first frame of a
// block may repeat the time step of the last frame before it. A negative value means that no step
// has been read yet.
bool ReadFrames(Reader& r, std::vector<ReplayFrame>& frames, double& lastDelta) {
  // The smallest frame takes three bytes, one of flags and two of check value.
  size_t n = r.Count(3);
  if (!r.ok() || frames.size() + n > static_cast<size_t>(kMaxFrames)) return false;
  for (size_t i = 0; i < n; ++i) {
    ReplayFrame f;
    uint8_t flags = r.U8();
    size_t events = flags >> 1;
    // 127 marks a count too large for the seven bits, and the rest follows as a varint: 200 events
    // are stored as 127 and 73.
    if (events == 127) events += r.Count(2);
    if (flags & 1) {
      double dt = r.F64();
      if (!std::isfinite(dt) || dt < 0 || dt > kMaxDelta) return false;
      lastDelta = dt;
    } else if (lastDelta < 0) {
      return false;  // "the same delta time" with none before
    }
    f.deltaTime = lastDelta;
    f.check = r.U16();
    // Tested before the resize, so a false count cannot ask for more events than the remaining
    // bytes could hold.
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

// The type byte goes into the checksum ahead of the payload, so a changed type is detected too.
// Writer and parser both call this, which keeps them in agreement.
uint32_t ReplayRecordChecksum(uint8_t type, const char* payload, size_t size) {
  const char t = static_cast<char>(type);
  return Crc32(payload, size, Crc32(&t, 1));
}

const std::string* ReplayStart::Value(const std::string& name) const { return FindValue(values, name); }
const std::string* ReplayNote::Value(const std::string& name) const { return FindValue(values, name); }

// Clears `out`, then fills it record by record, so after an error it may hold the part read before
// the damage. A file that stops after its start record, even in the middle of a later one, is not
// an error: its whole records are kept, and `complete` is set only by an end record.
ReplayReadResult ParseReplay(const std::string& bytes, Replay& out) {
  out = Replay{};
  if (bytes.size() < kFileHeader || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return Fail(ReplayReadStatus::NotAReplay, "not a replay file (no replay header)");
  // The casts to uint8_t stop a signed char from spreading its sign into the upper bits.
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
    // pos does not pass the size, because each record's full length is checked before pos
    // advances, so this unsigned subtraction cannot wrap.
    if (bytes.size() - pos < kRecordOverhead) break;  // cut short (or the end)
    const uint8_t type = static_cast<uint8_t>(bytes[pos]);
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[pos + 1 + i])) << (8 * i);
    // This has to come before the cut-short test below, or an absurd length would end the loop
    // quietly and drop the rest of the file.
    if (length > kMaxRecord)
      return Fail(ReplayReadStatus::Damaged, "record " + std::to_string(index) + " at byte " + std::to_string(pos) +
                                                 " is damaged (impossible length)");
    if (bytes.size() - pos - kRecordOverhead < length) break;  // cut short in the middle of a record
    // The payload begins after one type byte and four length bytes, and its checksum sits directly
    // behind it at payload[length].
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
        // A mark may point as far as the number of frames read so far, the position just after the
        // last of them. That holds for written files because Mark puts pending frames out first.
        if (!r.ok() || !r.AtEnd() || frame > out.frames.size()) return bad("mark");
        m.frame = static_cast<int>(frame);
        if (!out.marks.empty() && m.frame < out.marks.back().frame) return bad("marks out of order");
        out.marks.push_back(std::move(m));
        break;
      }
      case kNote: {
        ReplayNote n;
        uint64_t frame = r.Varint();
        n.name = r.String();
        // Unlike a mark, a note may name a frame that has not been read yet, since WriteReplayFile
        // puts all notes ahead of the frames. Its number is therefore bounded by kMaxFrames alone.
        if (!r.ok() || frame > static_cast<uint64_t>(kMaxFrames) || !ReadPairs(r, n.values) || !r.AtEnd())
          return bad("note");
        n.frame = static_cast<int>(frame);
        out.notes.push_back(std::move(n));
        break;
      }
      case kEnd: {
        uint64_t frames = r.Varint();
        // The total stored by Close exposes a missing block of frames, which the checksums of the
        // remaining records would not show.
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
  // Without a start record there is no seed or build to replay from, so this cut is an error while
  // later ones are not.
  if (!haveStart) return Fail(ReplayReadStatus::Damaged, "the replay is cut short before its start");
  return {};
}

ReplayReadResult ReadReplayFile(const std::filesystem::path& path, Replay& out) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return Fail(ReplayReadStatus::NotAReplay, "cannot read " + path.string() + ": " + ec.message());
  // The size is tested before the buffer is allocated.
  if (size > kMaxFile) return Fail(ReplayReadStatus::Damaged, path.string() + " is too large for a replay");
  std::ifstream f(path, std::ios::binary);
  std::string bytes(static_cast<size_t>(size), '\0');
  // Reading fewer bytes than the measured size also fails, so a file that shrank in between is
  // reported here.
  if (!f.read(bytes.data(), static_cast<std::streamsize>(size)))
    return Fail(ReplayReadStatus::NotAReplay, "cannot read " + path.string());
  return ParseReplay(bytes, out);
}

// ---- writing ----

// A writer let go of without Close did not see its run to the end: the file is
// left as a cut-short one (every frame kept, no end record).
ReplayWriter::~ReplayWriter() {
  if (!file_) return;
  // Abandon does not write pending frames, so they have to go out first.
  WriteFrames();
  Abandon();
}

bool ReplayWriter::Open(const std::filesystem::path& path, const ReplayStart& start, std::string& error) {
  // A file still open from an earlier run is finished with its end record before the new one
  // starts.
  Close();
  file_ = std::fopen(path.string().c_str(), "wb");
  if (!file_) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  std::string head(kMagic, sizeof kMagic);
  PutU16(head, kReplayFormatVersion);
  std::fwrite(head.data(), 1, head.size(), file_);
  size_ = static_cast<long long>(head.size());
  std::string payload;
  PutString(payload, start.buildId);
  PutU32(payload, start.seed);
  PutU8(payload, start.smoothFrameTime ? 1 : 0);
  PutPairs(payload, start.values);
  PutPairs(payload, start.files);
  WriteRecord(kStart, payload);
  frames_ = 0;
  pendingCount_ = 0;
  pending_.clear();
  // The reader accepts no negative time step, so no valid one equals this and the first frame
  // stores its own in full.
  lastDelta_ = -1;
  // WriteRecord has flushed by now, so a failed write of the header or the start shows up here.
  if (std::ferror(file_)) {
    error = "cannot write " + path.string();
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

// Encodes the frame into pending_, where it waits for its block to be written. A time step equal
// to the previous one is left out, which saves eight bytes per frame in a run with steady timing.
void ReplayWriter::AddFrame(const ReplayFrame& frame) {
  if (!file_) return;
  const size_t events = frame.events.size();
  const bool newDelta = frame.deltaTime != lastDelta_;
  // The low bit says that a time step follows and the upper seven hold the event count up to 127.
  // Three events with a new step give 3 * 2 + 1 = 7.
  PutU8(pending_, static_cast<uint8_t>((std::min<size_t>(events, 127) << 1) | (newDelta ? 1 : 0)));
  if (events >= 127) PutVarint(pending_, events - 127);
  if (newDelta) PutF64(pending_, frame.deltaTime);
  lastDelta_ = frame.deltaTime;
  PutU16(pending_, frame.check);
  for (const InputEvent& e : frame.events) PutEvent(pending_, e);
  ++pendingCount_;
  ++frames_;
  if (pendingCount_ >= kFramesPerBlock) WriteFrames();
}

// The block begins with its frame count, which is known only now, so the frames are encoded
// separately and appended behind it. lastDelta_ is left alone because the reader carries it across
// blocks too.
void ReplayWriter::WriteFrames() {
  if (!file_ || pendingCount_ == 0) return;
  std::string payload;
  PutVarint(payload, static_cast<uint64_t>(pendingCount_));
  payload += pending_;
  WriteRecord(kFrames, payload);
  pending_.clear();
  pendingCount_ = 0;
}

void ReplayWriter::Mark(int frame, const std::string& digest) {
  if (!file_) return;
  // Flushing first places the mark after the frames added before it; otherwise the reader could
  // meet a frame number beyond the frames it has read.
  WriteFrames();
  std::string payload;
  // A negative frame would become a huge unsigned number in the cast, so it is stored as 0.
  PutVarint(payload, static_cast<uint64_t>(std::max(0, frame)));
  PutString(payload, digest);
  WriteRecord(kMark, payload);
}

void ReplayWriter::Note(const ReplayNote& note) {
  if (!file_) return;
  WriteFrames();
  std::string payload;
  PutVarint(payload, static_cast<uint64_t>(std::max(0, note.frame)));
  PutString(payload, note.name);
  PutPairs(payload, note.values);
  WriteRecord(kNote, payload);
}

// Writes the end record that lets the parser set `complete`. frames_ includes pending frames, so
// these must be written before the total. A second call finds file_ null and does nothing.
void ReplayWriter::Close() {
  if (!file_) return;
  WriteFrames();
  std::string payload;
  PutVarint(payload, static_cast<uint64_t>(frames_));
  WriteRecord(kEnd, payload);
  std::fclose(file_);
  file_ = nullptr;
}

// Closes the file without an end record, so a parser sees a run that was cut short. Frames still
// in pending_ are not written.
void ReplayWriter::Abandon() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
}

// Rewrites a replay in memory through ReplayWriter. Notes go first, keeping their own frame
// numbers, while marks are interleaved with the frames because the parser checks them against the
// frames already read. An incomplete replay is left without an end record, so it reads back as
// incomplete.
bool WriteReplayFile(const Replay& replay, const std::filesystem::path& path, std::string& error) {
  ReplayWriter w;
  if (!w.Open(path, replay.start, error)) return false;
  for (const ReplayNote& n : replay.notes) w.Note(n);
  size_t mark = 0;
  // Writes the marks due by this frame and remembers where it stopped. A mark at frame 5 goes out
  // after frames 0 to 4 and before the frame at index 5.
  auto marksAt = [&](size_t frame) {
    for (; mark < replay.marks.size() && static_cast<size_t>(replay.marks[mark].frame) <= frame; ++mark)
      w.Mark(replay.marks[mark].frame, replay.marks[mark].digest);
  };
  for (size_t i = 0; i < replay.frames.size(); ++i) {
    marksAt(i);
    w.AddFrame(replay.frames[i]);
  }
  // Marks placed after the last frame are not reached inside the loop.
  marksAt(replay.frames.size());
  if (replay.complete)
    w.Close();
  else
    w.Abandon();
  return true;
}

// Builds the whole record in one buffer in the layout ParseReplay expects: type, payload length,
// payload, checksum.
void ReplayWriter::WriteRecord(uint8_t type, const std::string& payload) {
  std::string rec;
  rec.reserve(payload.size() + kRecordOverhead);
  PutU8(rec, type);
  PutU32(rec, static_cast<uint32_t>(payload.size()));
  rec += payload;
  PutU32(rec, ReplayRecordChecksum(type, payload.data(), payload.size()));
  std::fwrite(rec.data(), 1, rec.size(), file_);
  std::fflush(file_);  // a crash keeps every record written so far
  size_ += static_cast<long long>(rec.size());
}

// ---- recording ----

RecordingBackend::RecordingBackend(std::unique_ptr<Backend> inner, std::shared_ptr<ReplayWriter> writer,
                                   std::function<uint16_t()> check)
    : inner_(inner ? std::move(inner) : std::make_unique<HeadlessBackend>()),
      writer_(std::move(writer)),
      check_(std::move(check)) {}

// The observer and the hook both hold `this`, so they must be removed before it is gone. The
// engine attached to must therefore still exist at this point.
RecordingBackend::~RecordingBackend() {
  if (input_) input_->SetObserver(nullptr);
  if (engine_ && hook_) engine_->RemoveHook(hook_);
}

void RecordingBackend::Attach(Engine& engine) {
  // The inner backend attaches first, so a screen size it sets in doing so is the one recorded
  // below.
  inner_->Attach(engine);
  engine_ = &engine;
  input_ = &engine.input();
  // The size the run starts at, then every event as it is fed.
  pending_.push_back({InputEvent::Kind::ScreenSize, 0, {}, {}, input_->screenWidth(), input_->screenHeight()});
  input_->SetObserver([this](const InputEvent& e) { pending_.push_back(e); });
  // By the end of a frame FrameDelta and PollInput have filled frame_, so the check value
  // completes it. Resetting it keeps one frame's events out of the next.
  hook_ = engine.AddEndOfFrameHook([this] {
    frame_.check = check_ ? check_() : 0;
    writer_->AddFrame(frame_);
    frame_ = ReplayFrame{};
  });
}

double RecordingBackend::FrameDelta(double targetFrameTime) {
  // The engine receives the very value that is recorded, so playback can repeat the same step.
  frame_.deltaTime = inner_->FrameDelta(targetFrameTime);
  return frame_.deltaTime;
}

void RecordingBackend::PollInput(InputState& input) {
  // Everything fed since the last frame's input was read comes into this frame.
  inner_->PollInput(input);
  frame_.events = std::move(pending_);
  // A moved-from vector has an unspecified content, so it is cleared before the observer adds to
  // it again.
  pending_.clear();
}

// ---- playing ----

ReplayBackend::ReplayBackend(std::shared_ptr<const Replay> replay, std::unique_ptr<Backend> inner,
                             std::function<uint16_t()> check)
    : replay_(std::move(replay)), inner_(std::move(inner)), check_(std::move(check)) {}

// The hook holds `this` and must not outlive it.
ReplayBackend::~ReplayBackend() {
  if (engine_ && hook_) engine_->RemoveHook(hook_);
}

void ReplayBackend::Attach(Engine& engine) {
  if (inner_) inner_->Attach(engine);
  engine_ = &engine;
  hook_ = engine.AddEndOfFrameHook([this] {
    if (Finished()) return;
    const ReplayFrame& f = replay_->frames[static_cast<size_t>(played_)];
    uint16_t now = check_ ? check_() : 0;
    // With no check function the value is 0, as in recording, so a replay recorded with one needs
    // a matching one here to agree.
    if (now != f.check)
      Differs(played_, "the game's state after frame " + std::to_string(played_) + " is not the recorded one");
    // The index moves only at the end of the frame, so FrameDelta, PollInput and the comparison
    // above all use the same recorded frame.
    ++played_;
  });
}

double ReplayBackend::FrameDelta(double targetFrameTime) {
  if (inner_) inner_->FrameDelta(targetFrameTime);  // a window keeps its pace
  if (Finished()) return 0.0;
  return replay_->frames[static_cast<size_t>(played_)].deltaTime;
}

void ReplayBackend::PollInput(InputState& input) {
  // Live input goes into scratch_ rather than `input`, so it cannot mix with the recorded events.
  if (inner_) inner_->PollInput(scratch_);  // the window's own events (closing it) still count
  if (Finished()) return;
  for (const InputEvent& e : replay_->frames[static_cast<size_t>(played_)].events) input.Apply(e);
}

void ReplayBackend::Present(Engine& engine) {
  if (inner_) inner_->Present(engine);
}

// Running out of recorded frames counts as a request to quit, which lets a replay end by itself.
bool ReplayBackend::QuitRequested() const { return Finished() || (inner_ && inner_->QuitRequested()); }

// Compares a digest reached in play with the next recorded one, by text and by frame. Each call
// uses up one recorded mark even when it differs, so later calls go on pairing marks in order.
bool ReplayBackend::CheckMark(const std::string& digest) {
  ++marksChecked_;
  if (nextMark_ >= replay_->marks.size()) {
    Differs(played_, "at frame " + std::to_string(played_) + " the game reached '" + digest +
                         "', where the recording has no more digests");
    return false;
  }
  const ReplayMark& m = replay_->marks[nextMark_++];
  if (m.frame != played_ || m.digest != digest) {
    // The earlier of the two frames is reported: a mark recorded at frame 120 but reached at 300
    // means the runs had parted by 120.
    Differs(std::min(m.frame, played_), "recorded '" + m.digest + "' at frame " + std::to_string(m.frame) +
                                            ", replayed '" + digest + "' at frame " + std::to_string(played_));
    return false;
  }
  return true;
}

// Keeps the difference with the lowest frame, and the first note when frames are equal. The
// comparison is needed because CheckMark can report a frame earlier than one already noted.
void ReplayBackend::Differs(int frame, std::string note) {
  if (firstDifference_ && *firstDifference_ <= frame) return;
  firstDifference_ = frame;
  note_ = std::move(note);
}

}  // namespace ringfall::platform
