#include "platform/crypto/Rijndael256.h"

#include <cstring>

#include "platform/crypto/SecureRandom.h"

namespace ringfall::platform::crypto {

namespace {

// The state and round keys are eight column words; byte r of a column (row r) sits in
// bits 8r..8r+7, so a column loads from memory in little-endian order.

constexpr uint8_t XTime(uint8_t x) { return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }

constexpr uint8_t Multiply(uint8_t a, uint8_t b) {
  uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return r;
}

constexpr uint8_t Inverse(uint8_t x) {
  // x^254 is x^-1 in GF(2^8), and maps 0 to 0 as the S-box wants.
  uint8_t result = 1, base = x;
  for (int e = 254; e; e >>= 1) {
    if (e & 1) result = Multiply(result, base);
    base = Multiply(base, base);
  }
  return result;
}

constexpr uint8_t Rotl8(uint8_t x, int n) { return static_cast<uint8_t>((x << n) | (x >> (8 - n))); }
constexpr uint32_t Rotl32(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

constexpr uint32_t Column(uint8_t r0, uint8_t r1, uint8_t r2, uint8_t r3) {
  return uint32_t{r0} | uint32_t{r1} << 8 | uint32_t{r2} << 16 | uint32_t{r3} << 24;
}

struct Tables {
  std::array<uint8_t, 256> sbox{};
  std::array<uint8_t, 256> inverseSbox{};
  // te[k][x]: the column that MixColumns makes of S(x) standing in row k.
  std::array<std::array<uint32_t, 256>, 4> te{};
  // td[k][x]: the column that InvMixColumns makes of S^-1(x) standing in row k.
  std::array<std::array<uint32_t, 256>, 4> td{};
};

constexpr Tables MakeTables() {
  Tables t;
  for (int i = 0; i < 256; ++i) {
    uint8_t b = Inverse(static_cast<uint8_t>(i));
    uint8_t s = static_cast<uint8_t>(b ^ Rotl8(b, 1) ^ Rotl8(b, 2) ^ Rotl8(b, 3) ^ Rotl8(b, 4) ^ 0x63);
    t.sbox[i] = s;
    t.inverseSbox[s] = static_cast<uint8_t>(i);
  }
  for (int i = 0; i < 256; ++i) {
    uint8_t s = t.sbox[i];
    uint32_t e = Column(Multiply(s, 2), s, s, Multiply(s, 3));
    uint8_t v = t.inverseSbox[i];
    uint32_t d = Column(Multiply(v, 14), Multiply(v, 9), Multiply(v, 13), Multiply(v, 11));
    for (int k = 0; k < 4; ++k) {
      t.te[k][i] = k ? Rotl32(e, 8 * k) : e;
      t.td[k][i] = k ? Rotl32(d, 8 * k) : d;
    }
  }
  return t;
}

constexpr Tables kTables = MakeTables();

constexpr auto& kTe0 = kTables.te[0];
constexpr auto& kTe1 = kTables.te[1];
constexpr auto& kTe2 = kTables.te[2];
constexpr auto& kTe3 = kTables.te[3];
constexpr auto& kTd0 = kTables.td[0];
constexpr auto& kTd1 = kTables.td[1];
constexpr auto& kTd2 = kTables.td[2];
constexpr auto& kTd3 = kTables.td[3];
constexpr auto& kSbox = kTables.sbox;
constexpr auto& kInverseSbox = kTables.inverseSbox;

constexpr int kNb = 8;  // columns per block
constexpr int kNk = 8;  // key words

inline uint32_t Load(const uint8_t* p) { return Column(p[0], p[1], p[2], p[3]); }
inline void Store(uint8_t* p, uint32_t w) {
  p[0] = static_cast<uint8_t>(w);
  p[1] = static_cast<uint8_t>(w >> 8);
  p[2] = static_cast<uint8_t>(w >> 16);
  p[3] = static_cast<uint8_t>(w >> 24);
}

inline uint32_t B0(uint32_t w) { return w & 0xff; }
inline uint32_t B1(uint32_t w) { return (w >> 8) & 0xff; }
inline uint32_t B2(uint32_t w) { return (w >> 16) & 0xff; }
inline uint32_t B3(uint32_t w) { return w >> 24; }

inline uint32_t SubWord(uint32_t w) { return Column(kSbox[B0(w)], kSbox[B1(w)], kSbox[B2(w)], kSbox[B3(w)]); }

using Block = std::array<uint32_t, kNb>;

// ShiftRows for Nb = 8 moves rows 1, 2 and 3 left by 1, 3 and 4 columns, so output column
// j takes row r from column j + C[r]. Decryption takes it from column j - C[r].
inline uint32_t EncryptColumn(const Block& s, int j, const uint32_t* rk) {
  return kTe0[B0(s[j])] ^ kTe1[B1(s[(j + 1) & 7])] ^ kTe2[B2(s[(j + 3) & 7])] ^ kTe3[B3(s[(j + 4) & 7])] ^ rk[j];
}
inline uint32_t EncryptLastColumn(const Block& s, int j, const uint32_t* rk) {
  return Column(kSbox[B0(s[j])], kSbox[B1(s[(j + 1) & 7])], kSbox[B2(s[(j + 3) & 7])], kSbox[B3(s[(j + 4) & 7])]) ^
         rk[j];
}
inline uint32_t DecryptColumn(const Block& s, int j, const uint32_t* rk) {
  return kTd0[B0(s[j])] ^ kTd1[B1(s[(j + 7) & 7])] ^ kTd2[B2(s[(j + 5) & 7])] ^ kTd3[B3(s[(j + 4) & 7])] ^ rk[j];
}
inline uint32_t DecryptLastColumn(const Block& s, int j, const uint32_t* rk) {
  return Column(kInverseSbox[B0(s[j])], kInverseSbox[B1(s[(j + 7) & 7])], kInverseSbox[B2(s[(j + 5) & 7])],
                kInverseSbox[B3(s[(j + 4) & 7])]) ^
         rk[j];
}

// The column helpers take j as a constant in each call below, so the compiler resolves
// the rotations at compile time and keeps the whole state in registers.
template <uint32_t (*F)(const Block&, int, const uint32_t*)>
inline void Round(const Block& in, Block& out, const uint32_t* rk) {
  out[0] = F(in, 0, rk);
  out[1] = F(in, 1, rk);
  out[2] = F(in, 2, rk);
  out[3] = F(in, 3, rk);
  out[4] = F(in, 4, rk);
  out[5] = F(in, 5, rk);
  out[6] = F(in, 6, rk);
  out[7] = F(in, 7, rk);
}

// Rounds 1 to 12 in pairs (so the state ping-pongs between two blocks without copies),
// then round 13 and the final round without MixColumns.
inline void EncryptWords(Block& s, const uint32_t* ek) {
  for (int j = 0; j < kNb; ++j) s[j] ^= ek[j];
  Block t;
  for (int r = 1; r < Rijndael256::Rounds - 1; r += 2) {
    Round<EncryptColumn>(s, t, ek + kNb * r);
    Round<EncryptColumn>(t, s, ek + kNb * (r + 1));
  }
  Round<EncryptColumn>(s, t, ek + kNb * (Rijndael256::Rounds - 1));
  Round<EncryptLastColumn>(t, s, ek + kNb * Rijndael256::Rounds);
}

inline void DecryptWords(Block& s, const uint32_t* dk) {
  for (int j = 0; j < kNb; ++j) s[j] ^= dk[j];
  Block t;
  for (int r = 1; r < Rijndael256::Rounds - 1; r += 2) {
    Round<DecryptColumn>(s, t, dk + kNb * r);
    Round<DecryptColumn>(t, s, dk + kNb * (r + 1));
  }
  Round<DecryptColumn>(s, t, dk + kNb * (Rijndael256::Rounds - 1));
  Round<DecryptLastColumn>(t, s, dk + kNb * Rijndael256::Rounds);
}

// Two blocks at once, round by round: CBC decryption does not chain one block's
// cipher into the next, so the two sets of table lookups overlap in the CPU.
inline void DecryptWordsTwice(Block& a, Block& b, const uint32_t* dk) {
  for (int j = 0; j < kNb; ++j) {
    a[j] ^= dk[j];
    b[j] ^= dk[j];
  }
  Block ta, tb;
  for (int r = 1; r < Rijndael256::Rounds - 1; r += 2) {
    Round<DecryptColumn>(a, ta, dk + kNb * r);
    Round<DecryptColumn>(b, tb, dk + kNb * r);
    Round<DecryptColumn>(ta, a, dk + kNb * (r + 1));
    Round<DecryptColumn>(tb, b, dk + kNb * (r + 1));
  }
  Round<DecryptColumn>(a, ta, dk + kNb * (Rijndael256::Rounds - 1));
  Round<DecryptColumn>(b, tb, dk + kNb * (Rijndael256::Rounds - 1));
  Round<DecryptLastColumn>(ta, a, dk + kNb * Rijndael256::Rounds);
  Round<DecryptLastColumn>(tb, b, dk + kNb * Rijndael256::Rounds);
}

inline void LoadBlock(const uint8_t* p, Block& b) {
  for (int j = 0; j < kNb; ++j) b[j] = Load(p + 4 * j);
}
inline void StoreBlock(uint8_t* p, const Block& b) {
  for (int j = 0; j < kNb; ++j) Store(p + 4 * j, b[j]);
}

static_assert(Rijndael256::Rounds % 2 == 0, "the round loops run the middle rounds in pairs");

}  // namespace

Rijndael256::Rijndael256(std::span<const uint8_t, KeySize> key) {
  // Key expansion for Nk = 8: every eighth word goes through RotWord, SubWord and the
  // round constant, and the word four after it through SubWord alone.
  uint32_t* w = encryptKeys.data();
  const int total = static_cast<int>(encryptKeys.size());
  for (int i = 0; i < kNk; ++i) w[i] = Load(key.data() + 4 * i);
  uint8_t rcon = 1;
  for (int i = kNk; i < total; ++i) {
    uint32_t temp = w[i - 1];
    if (i % kNk == 0) {
      temp = SubWord(Rotl32(temp, 24)) ^ rcon;  // RotWord moves row 1 into row 0
      rcon = XTime(rcon);
    } else if (i % kNk == 4) {
      temp = SubWord(temp);
    }
    w[i] = w[i - kNk] ^ temp;
  }

  // The equivalent inverse cipher runs the round keys backwards, with InvMixColumns
  // applied to all but the first and last.
  uint32_t* d = decryptKeys.data();
  for (int r = 0; r <= Rounds; ++r) {
    const uint32_t* src = w + kNb * (Rounds - r);
    for (int j = 0; j < kNb; ++j) {
      uint32_t v = src[j];
      if (r != 0 && r != Rounds) {
        // td[k][S(x)] is InvMixColumns of x in row k.
        v = kTd0[kSbox[B0(v)]] ^ kTd1[kSbox[B1(v)]] ^ kTd2[kSbox[B2(v)]] ^ kTd3[kSbox[B3(v)]];
      }
      d[kNb * r + j] = v;
    }
  }
}

Rijndael256::~Rijndael256() {
  SecureWipe(std::span(reinterpret_cast<uint8_t*>(encryptKeys.data()), sizeof(encryptKeys)));
  SecureWipe(std::span(reinterpret_cast<uint8_t*>(decryptKeys.data()), sizeof(decryptKeys)));
}

void Rijndael256::EncryptBlock(const uint8_t* in, uint8_t* out) const {
  Block s;
  LoadBlock(in, s);
  EncryptWords(s, encryptKeys.data());
  StoreBlock(out, s);
}

void Rijndael256::DecryptBlock(const uint8_t* in, uint8_t* out) const {
  Block s;
  LoadBlock(in, s);
  DecryptWords(s, decryptKeys.data());
  StoreBlock(out, s);
}

bool Rijndael256::EncryptCbc(std::span<const uint8_t, BlockSize> iv, std::span<uint8_t> data) const {
  if (data.size() % BlockSize != 0) return false;
  Block chain;
  LoadBlock(iv.data(), chain);
  for (size_t off = 0; off < data.size(); off += BlockSize) {
    uint8_t* p = data.data() + off;
    for (int j = 0; j < kNb; ++j) chain[j] ^= Load(p + 4 * j);
    EncryptWords(chain, encryptKeys.data());
    StoreBlock(p, chain);
  }
  return true;
}

bool Rijndael256::DecryptCbc(std::span<const uint8_t, BlockSize> iv, std::span<uint8_t> data) const {
  if (data.size() % BlockSize != 0) return false;
  Block previous, cipher, s;
  LoadBlock(iv.data(), previous);
  size_t off = 0;
  for (; off + 2 * BlockSize <= data.size(); off += 2 * BlockSize) {
    uint8_t* p = data.data() + off;
    Block c0, c1, s0, s1;
    LoadBlock(p, c0);
    LoadBlock(p + BlockSize, c1);
    s0 = c0;
    s1 = c1;
    DecryptWordsTwice(s0, s1, decryptKeys.data());
    for (int j = 0; j < kNb; ++j) {
      s0[j] ^= previous[j];
      s1[j] ^= c0[j];
    }
    StoreBlock(p, s0);
    StoreBlock(p + BlockSize, s1);
    previous = c1;
  }
  for (; off < data.size(); off += BlockSize) {
    uint8_t* p = data.data() + off;
    LoadBlock(p, cipher);
    s = cipher;
    DecryptWords(s, decryptKeys.data());
    for (int j = 0; j < kNb; ++j) s[j] ^= previous[j];
    StoreBlock(p, s);
    previous = cipher;
  }
  return true;
}

std::optional<std::vector<uint8_t>> EncryptCbcPkcs7(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                    std::span<const uint8_t> plainText) {
  constexpr size_t kBlock = Rijndael256::BlockSize;
  if (key.size() != Rijndael256::KeySize || iv.size() != kBlock) return std::nullopt;
  size_t pad = kBlock - plainText.size() % kBlock;  // 1..32, never 0
  std::vector<uint8_t> out(plainText.size() + pad);
  if (!plainText.empty()) std::memcpy(out.data(), plainText.data(), plainText.size());
  std::memset(out.data() + plainText.size(), static_cast<int>(pad), pad);
  Rijndael256 cipher(key.first<Rijndael256::KeySize>());
  cipher.EncryptCbc(iv.first<kBlock>(), out);
  return out;
}

std::optional<std::vector<uint8_t>> DecryptCbcPkcs7(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                    std::span<const uint8_t> cipherText) {
  constexpr size_t kBlock = Rijndael256::BlockSize;
  if (key.size() != Rijndael256::KeySize || iv.size() != kBlock) return std::nullopt;
  if (cipherText.empty() || cipherText.size() % kBlock != 0) return std::nullopt;
  std::vector<uint8_t> out(cipherText.begin(), cipherText.end());
  Rijndael256 cipher(key.first<Rijndael256::KeySize>());
  cipher.DecryptCbc(iv.first<kBlock>(), out);

  // Check the whole last block without branching on its bytes, so the time taken does
  // not tell how much of the padding was right.
  const uint8_t* last = out.data() + out.size() - kBlock;
  uint8_t pad = last[kBlock - 1];
  unsigned bad = (pad == 0) | (pad > kBlock);
  for (size_t i = 0; i < kBlock; ++i) {
    unsigned inPadding = (kBlock - 1 - i) < pad;  // counted from the end
    bad |= inPadding & (last[i] != pad);
  }
  if (bad) {
    SecureWipe(out);
    return std::nullopt;
  }
  out.resize(out.size() - pad);
  return out;
}

}  // namespace ringfall::platform::crypto
