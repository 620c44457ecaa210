/*
 * Turns text into a Base64 envelope under a pass phrase and back again. Encrypt draws a fresh salt
 * and iv, Seal derives the key, and SealEnvelope encrypts and packs the parts. Opening runs the
 * other way: OpenEnvelope checks the sizes, takes salt and iv out of the envelope, has its
 * callback derive the key, decrypts, and replaces ill-formed UTF-8. Nothing is kept between calls,
 * so everything but the pass phrase must travel in the envelope.
 */
#include "player/Security.h"

#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "platform/crypto/Base64.h"
#include "platform/crypto/KeyDerivation.h"
#include "platform/crypto/Rijndael256.h"
#include "platform/crypto/SecureRandom.h"
#include "player/detail/SecurityEnvelope.h"

namespace ringfall {

namespace crypto = platform::crypto;

namespace {

constexpr size_t kFieldSize = Security::Keysize / 8;  // key, block, salt and iv
constexpr size_t kHeaderSize = 2 * kFieldSize;        // salt then iv

// kFieldSize, 256 / 8 = 32, stands for four sizes at once, so the build must stop if the cipher's
// block or key differs.
static_assert(kFieldSize == crypto::Rijndael256::BlockSize && kFieldSize == crypto::Rijndael256::KeySize);

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Holds a derived key and wipes it when the call is over, whatever the way out.
struct DerivedKey {
  std::array<uint8_t, kFieldSize> bytes{};
  ~DerivedKey() { crypto::SecureWipe(bytes); }
};

void DeriveKey(std::string_view passPhrase, std::span<const uint8_t> salt, DerivedKey& key) {
  detail::DerivePassPhraseKey(passPhrase, salt, key.bytes);
}

// Copies well-formed UTF-8 through and puts one U+FFFD in place of each maximal ill-formed
// part (a stray continuation byte, a truncated sequence, an overlong form, a surrogate or
// a code point past U+10FFFF), the way a UTF-8 decoder substitutes.
std::string ToValidUtf8(std::span<const uint8_t> bytes) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    uint8_t b = bytes[i];
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    int need = 0;
    // Narrowing the second byte shuts out overlong forms, surrogates and values past U+10FFFF: E0
    // 80 fails because E0 needs at least A0, and ED A0, the start of a surrogate, fails because ED
    // allows at most 9F.
    uint8_t lo = 0x80, hi = 0xBF;  // range of the second byte; later ones are 80..BF
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b == 0xE0) {
      need = 2, lo = 0xA0;
    } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
      need = 2;
    } else if (b == 0xED) {
      need = 2, hi = 0x9F;
    } else if (b == 0xF0) {
      need = 3, lo = 0x90;
    } else if (b >= 0xF1 && b <= 0xF3) {
      need = 3;
    } else if (b == 0xF4) {
      need = 3, hi = 0x8F;
    } else {
      // Reached by stray continuation bytes, by C0 and C1, which could only begin overlong forms,
      // and by F5 to FF.
      out += kReplacement;
      ++i;
      continue;
    }
    size_t j = i + 1;
    int got = 0;
    // The narrowed range holds for the second byte only, so it is widened again after each match.
    // With E2 82 41 the loop stops at 41 with got = 1 of 2: one U+FFFD replaces E2 82, and 41 is
    // then read afresh as a letter.
    for (; got < need && j < n && bytes[j] >= lo && bytes[j] <= hi; ++got, ++j) lo = 0x80, hi = 0xBF;
    if (got == need) {
      out.append(reinterpret_cast<const char*>(bytes.data() + i), j - i);
    } else {
      out += kReplacement;
    }
    i = j;
  }
  return out;
}

std::string Seal(std::string_view plainText, std::string_view passPhrase, std::span<const uint8_t> salt,
                 std::span<const uint8_t> iv) {
  DerivedKey key;
  DeriveKey(passPhrase, salt, key);
  return detail::SealEnvelope(plainText, key.bytes, salt, iv);
}

}  // namespace

std::vector<uint8_t> Security::Generate256BitsOfRandomEntropy() {
  std::optional<std::vector<uint8_t>> bytes = crypto::SecureRandomBytes(kFieldSize);
  if (!bytes) throw SecurityError(SecurityFailure::RandomSourceFailed, "save cipher: no secure random bytes");
  return std::move(*bytes);
}

std::string Security::Encrypt(std::string_view plainText, std::string_view passPhrase) {
  std::vector<uint8_t> salt = Generate256BitsOfRandomEntropy();
  std::vector<uint8_t> iv = Generate256BitsOfRandomEntropy();
  return Seal(plainText, passPhrase, salt, iv);
}

std::string Security::Decrypt(std::string_view cipherText, std::string_view passPhrase) {
  // The lambda's view of the pass phrase stays valid because OpenEnvelope calls it before
  // returning.
  return detail::OpenEnvelope(cipherText, [passPhrase](std::span<const uint8_t> salt, std::span<uint8_t> key) {
    detail::DerivePassPhraseKey(passPhrase, salt, key);
  });
}

namespace detail {

std::string EncryptWithSaltAndIv(std::string_view plainText, std::string_view passPhrase, std::span<const uint8_t> salt,
                                 std::span<const uint8_t> iv) {
  if (salt.size() != kFieldSize || iv.size() != kFieldSize) {
    throw std::invalid_argument("save cipher: salt and iv must be 32 bytes");
  }
  return Seal(plainText, passPhrase, salt, iv);
}

std::string SealEnvelope(std::string_view plainText, std::span<const uint8_t> key, std::span<const uint8_t> salt,
                         std::span<const uint8_t> iv) {
  if (key.size() != kFieldSize || salt.size() != kFieldSize || iv.size() != kFieldSize)
    throw std::invalid_argument("save cipher: key, salt and iv must be 32 bytes");
  // PKCS#7 always adds padding: 5 bytes become one 32-byte block, but 32 bytes become two.
  std::optional<std::vector<uint8_t>> cipher = crypto::EncryptCbcPkcs7(key, iv, Bytes(plainText));
  // The sizes are checked above, so the cipher cannot refuse them.
  std::vector<uint8_t> envelope;
  envelope.reserve(kHeaderSize + cipher->size());
  // Salt, iv, cipher text: OpenEnvelope slices by this order. A one-block text gives 32 + 32 + 32
  // = 96 bytes, 128 Base64 characters.
  envelope.insert(envelope.end(), salt.begin(), salt.end());
  envelope.insert(envelope.end(), iv.begin(), iv.end());
  envelope.insert(envelope.end(), cipher->begin(), cipher->end());
  return crypto::Base64Encode(envelope);
}

void DerivePassPhraseKey(std::string_view passPhrase, std::span<const uint8_t> salt, std::span<uint8_t> key) {
  // Encrypt and Decrypt both derive their key here; a changed iteration count would leave existing
  // saves unreadable.
  if (key.size() != kFieldSize || !crypto::Pbkdf2HmacSha1(passPhrase, salt, Security::DerivationIterations, key))
    throw SecurityError(SecurityFailure::KeyDerivationFailed, "save cipher: key derivation failed");
}

std::string OpenEnvelope(std::string_view cipherText, const KeyDeriver& derive) {
  std::optional<std::vector<uint8_t>> envelope = crypto::Base64Decode(cipherText);
  if (!envelope) throw SecurityError(SecurityFailure::NotBase64, "save cipher: text is not Base64");
  // The shortest envelope is 64 + 32 = 96 bytes. This test must precede the next, whose unsigned
  // subtraction would wrap on fewer than 64 bytes.
  if (envelope->size() < kHeaderSize + crypto::Rijndael256::BlockSize) {
    throw SecurityError(SecurityFailure::TooShort, "save cipher: text too short");
  }
  if ((envelope->size() - kHeaderSize) % crypto::Rijndael256::BlockSize != 0) {
    throw SecurityError(SecurityFailure::NotWholeBlocks, "save cipher: cipher text is not whole blocks");
  }

  std::span<const uint8_t> all(*envelope);
  std::span<const uint8_t> salt = all.subspan(0, kFieldSize);
  std::span<const uint8_t> iv = all.subspan(kFieldSize, kFieldSize);
  std::span<const uint8_t> cipher = all.subspan(kHeaderSize);

  DerivedKey key;
  derive(salt, key.bytes);
  std::optional<std::vector<uint8_t>> plain = crypto::DecryptCbcPkcs7(key.bytes, iv, cipher);
  if (!plain) throw SecurityError(SecurityFailure::BadPadding, "save cipher: invalid padding");
  std::string text = ToValidUtf8(*plain);
  // The text is a separate copy, so wiping the decrypted buffer leaves it intact.
  crypto::SecureWipe(*plain);
  return text;
}

}  // namespace detail

}  // namespace ringfall
