/*
 * Turns bytes into Base64 text and back by regrouping 24 bits at a time as three bytes or four
 * 6-bit values. Encoding indexes the alphabet, and decoding uses a reverse table built from that
 * same alphabet at compile time, so the two directions agree. The decoder runs a plain loop over
 * all quads but the last, then deals with padding once. No state is kept between calls, and a
 * rejected text yields no partial result.
 */
#include "platform/crypto/Base64.h"

#include <array>

namespace ringfall::platform::crypto {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Lies outside 0..63 and has both top bits set, which the decoder's combined test relies on.
constexpr uint8_t kInvalid = 0xff;

constexpr std::array<uint8_t, 256> MakeDecodeTable() {
  std::array<uint8_t, 256> table{};
  for (auto& v : table) v = kInvalid;
  // Stopping at 64 leaves out the string's terminating zero, so a NUL character stays invalid.
  for (uint8_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = i;
  return table;
}

constexpr std::array<uint8_t, 256> kDecode = MakeDecodeTable();

// The cast matters where char is signed: a byte above 127 would otherwise be a negative index.
inline uint8_t Sextet(char c) { return kDecode[static_cast<uint8_t>(c)]; }

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string out;
  // Rounds up to whole quads: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The bytes of "Man", 0x4D616E together, split into 19, 22, 5 and 46, which spell "TWFu".
    uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest == 1) {
    // Eight bits fill two characters with four zero bits left over: 0x4D gives 19 and 16, "TQ==".
    uint32_t v = uint32_t{bytes[i]} << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  // Must come before the subtraction below, which would wrap around for a size of 0.
  if (text.empty()) return out;
  out.reserve(text.size() / 4 * 3);

  // Every quad but the last is four alphabet characters.
  size_t last = text.size() - 4;
  for (size_t i = 0; i < last; i += 4) {
    uint8_t a = Sextet(text[i]), b = Sextet(text[i + 1]), c = Sextet(text[i + 2]), d = Sextet(text[i + 3]);
    if ((a | b | c | d) & 0xc0) return std::nullopt;  // valid sextets never set the top bits
    uint32_t v = uint32_t{a} << 18 | uint32_t{b} << 12 | uint32_t{c} << 6 | d;
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
  }

  // The last quad may end in "==" (one byte) or "=" (two bytes); the bits the padding
  // leaves unused must be zero, so that every byte string has exactly one encoding.
  uint8_t a = Sextet(text[last]), b = Sextet(text[last + 1]);
  char c = text[last + 2], d = text[last + 3];
  if (a == kInvalid || b == kInvalid) return std::nullopt;
  if (c == '=') {
    // "TQ==" passes as 16 has its low four bits clear; "TR==" has 17 there and is refused, though
    // both would give 0x4D.
    if (d != '=' || (b & 0x0f) != 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(a << 2 | b >> 4));
  } else if (d == '=') {
    uint8_t cs = Sextet(c);
    // Three characters carry 18 bits for two bytes, so the low two must be zero.
    if (cs == kInvalid || (cs & 0x03) != 0) return std::nullopt;
    uint32_t v = uint32_t{a} << 18 | uint32_t{b} << 12 | uint32_t{cs} << 6;
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
  } else {
    uint8_t cs = Sextet(c), ds = Sextet(d);
    if (cs == kInvalid || ds == kInvalid) return std::nullopt;
    uint32_t v = uint32_t{a} << 18 | uint32_t{b} << 12 | uint32_t{cs} << 6 | ds;
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

}  // namespace ringfall::platform::crypto
