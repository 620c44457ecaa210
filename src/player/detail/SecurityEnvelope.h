#pragma once
// Sealing with a chosen salt and iv, for known-answer tests of the save-file cipher.
// The game always seals through Security::Encrypt: reusing a salt and iv would let two
// saves be compared block by block.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace ringfall::detail {

// Security::Encrypt with the given 32-byte salt and iv in place of random ones.
// Throws std::invalid_argument when either is not 32 bytes long, SecurityError when the
// key derivation fails.
std::string EncryptWithSaltAndIv(std::string_view plainText, std::string_view passPhrase, std::span<const uint8_t> salt,
                                 std::span<const uint8_t> iv);

// Fills the 32-byte key for a salt: the pass phrase's PBKDF2 in the game. The
// fuzz targets put a memo in front of it, so the parsing behind the key
// derivation is what they spend their time on.
using KeyDeriver = std::function<void(std::span<const uint8_t> salt, std::span<uint8_t> key)>;

// The sealing of Security::Encrypt with an already derived 32-byte key (and
// 32-byte salt and iv); throws std::invalid_argument for other sizes.
std::string SealEnvelope(std::string_view plainText, std::span<const uint8_t> key, std::span<const uint8_t> salt,
                         std::span<const uint8_t> iv);
// Security::Decrypt with the key coming from `derive`.
std::string OpenEnvelope(std::string_view cipherText, const KeyDeriver& derive);
// The key Security::Decrypt derives for `salt`.
void DerivePassPhraseKey(std::string_view passPhrase, std::span<const uint8_t> salt, std::span<uint8_t> key);

}  // namespace ringfall::detail
