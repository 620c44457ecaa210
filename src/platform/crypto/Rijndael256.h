#pragma once
// Rijndael with a 256-bit block and a 256-bit key (Nb = 8, Nk = 8, 14 rounds), the cipher
// of the save file. This is not AES: AES is the 128-bit-block member of the family.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ringfall::platform::crypto {

class Rijndael256 {
 public:
  static constexpr size_t BlockSize = 32;
  static constexpr size_t KeySize = 32;
  static constexpr int Rounds = 14;

  explicit Rijndael256(std::span<const uint8_t, KeySize> key);
  // Wipes the key schedule.
  ~Rijndael256();
  Rijndael256(const Rijndael256&) = delete;
  Rijndael256& operator=(const Rijndael256&) = delete;

  // One 32-byte block; `in` and `out` may be the same buffer.
  void EncryptBlock(const uint8_t* in, uint8_t* out) const;
  void DecryptBlock(const uint8_t* in, uint8_t* out) const;

  // CBC over whole blocks, in place, without padding. False, with `data` untouched,
  // when data.size() is not a multiple of BlockSize.
  bool EncryptCbc(std::span<const uint8_t, BlockSize> iv, std::span<uint8_t> data) const;
  bool DecryptCbc(std::span<const uint8_t, BlockSize> iv, std::span<uint8_t> data) const;

 private:
  using Schedule = std::array<uint32_t, BlockSize / 4 * (Rounds + 1)>;
  Schedule encryptKeys;
  Schedule decryptKeys;  // for the equivalent inverse cipher
};

// CBC with PKCS#7 padding to whole 32-byte blocks: 1 to 32 bytes are always added, each
// holding the count. Nullopt when the key or iv is not 32 bytes long.
std::optional<std::vector<uint8_t>> EncryptCbcPkcs7(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                    std::span<const uint8_t> plainText);

// The inverse of EncryptCbcPkcs7. Nullopt when the key or iv is not 32 bytes long, the
// cipher text is empty or not whole blocks, or the padding is not exactly 1 to 32 bytes
// all holding their count (what a wrong key or a damaged text usually gives).
std::optional<std::vector<uint8_t>> DecryptCbcPkcs7(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                    std::span<const uint8_t> cipherText);

}  // namespace ringfall::platform::crypto
