/*
 * Turns values into replay bytes by appending them to a string the caller owns. Floats go through
 * the fixed-width integers as raw bits, and events, strings and pairs are composed from the
 * smaller writers. Little in the bytes says what they mean, so a reader must take the fields in
 * the order and width they were put.
 */
#pragma once
// The replay file's layout and its encoding, shared by the reader and the writer:
// little-endian integers, varints, zigzag signed numbers, length-prefixed strings.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/Input.h"

namespace ringfall::platform::detail::replay {

// There is no terminating zero, so sizeof is exactly 8 and users must pass the length along.
inline constexpr char kMagic[8] = {'R', 'F', 'R', 'E', 'P', 'L', 'A', 'Y'};
inline constexpr size_t kFileHeader = sizeof kMagic + 2;
inline constexpr size_t kRecordOverhead = 1 + 4 + 4;  // type, length, CRC
inline constexpr uint32_t kMaxRecord = 64u << 20;
inline constexpr size_t kMaxFile = 256u << 20;
inline constexpr int kMaxFrames = 50'000'000;
inline constexpr int kFramesPerBlock = 600;  // frames are written at least every ten seconds of play
inline constexpr double kMaxDelta = 60.0;

// These numbers are stored in the file as the type byte, so changing one breaks files already
// written.
enum RecordType : uint8_t { kStart = 1, kFrames = 2, kMark = 3, kEnd = 4, kNote = 5 };

// ---- encoding ----

inline void PutU8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }
inline void PutU16(std::string& out, uint16_t v) {
  PutU8(out, static_cast<uint8_t>(v));
  PutU8(out, static_cast<uint8_t>(v >> 8));
}
inline void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) PutU8(out, static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) PutU8(out, static_cast<uint8_t>(v >> (8 * i)));
}
// Seven bits go in each byte, lowest first, with the top bit set while more follow: 300 becomes
// 0xAC 0x02, and values below 128 take one byte.
inline void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    PutU8(out, static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  PutU8(out, static_cast<uint8_t>(v));
}
// Folds the sign into bit 0 so that small negatives stay short: 0, -1, 1, -2 become 0, 1, 2, 3.
inline void PutSigned(std::string& out, int64_t v) {
  PutVarint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}
inline void PutF32(std::string& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  PutU32(out, bits);
}
inline void PutF64(std::string& out, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  PutU64(out, bits);
}
inline void PutString(std::string& out, const std::string& s) {
  PutVarint(out, s.size());
  out += s;
}

// The kind byte tells a reader which fields follow. There is no default case, so a kind not listed
// here is stored as that byte alone.
inline void PutEvent(std::string& out, const InputEvent& e) {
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

inline void PutPairs(std::string& out, const std::vector<std::pair<std::string, std::string>>& pairs) {
  PutVarint(out, pairs.size());
  for (auto& [k, v] : pairs) {
    PutString(out, k);
    PutString(out, v);
  }
}

}  // namespace ringfall::platform::detail::replay
