#pragma once
// The save file's pass-phrase cipher. A sealed text is the Base64 of
//   salt (32 bytes) | initialisation vector (32 bytes) | cipher text (n * 32 bytes, n >= 1)
// where the key is PBKDF2-HMAC-SHA1 of the pass phrase and the salt, and the cipher text
// is the text's UTF-8 bytes under Rijndael-256 in CBC mode with PKCS#7 padding.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ringfall {

enum class SecurityFailure {
  NotBase64,           // the sealed text is not strict Base64
  TooShort,            // fewer bytes than salt, iv and one block
  NotWholeBlocks,      // the cipher text is not a whole number of 32-byte blocks
  BadPadding,          // wrong pass phrase or damaged text
  RandomSourceFailed,  // no secure random bytes for a salt or iv
  KeyDerivationFailed,
};

// What Security throws. The message names the failure only, never the text or pass phrase.
class SecurityError : public std::runtime_error {
 public:
  SecurityError(SecurityFailure failure, const char* message) : std::runtime_error(message), failure(failure) {}
  SecurityFailure Failure() const { return failure; }

 private:
  SecurityFailure failure;
};

class Security {
 public:
  // In bits: the key, the block, the salt and the initialisation vector are all 32 bytes.
  static constexpr int Keysize = 256;
  static constexpr int DerivationIterations = 1000;

  Security() = delete;

  // Seals any text (taken as its UTF-8 bytes) under a fresh random salt and iv, so two
  // calls with the same text give different results. Throws SecurityError only when the
  // random source or the key derivation fails.
  static std::string Encrypt(std::string_view plainText, std::string_view passPhrase);

  // Opens a text sealed by Encrypt. Throws SecurityError, returning nothing, when the text
  // is not Base64, too short, not whole blocks, or its padding is invalid after decryption.
  // A wrong pass phrase nearly always fails at the padding; rarely it yields garbage, which
  // the caller must reject when it parses the text. Byte sequences that are not UTF-8 come
  // back as U+FFFD, so the result is always valid UTF-8.
  static std::string Decrypt(std::string_view cipherText, std::string_view passPhrase);

  // 32 bytes from the platform's secure random source; throws SecurityError if it fails.
  static std::vector<uint8_t> Generate256BitsOfRandomEntropy();
};

}  // namespace ringfall
