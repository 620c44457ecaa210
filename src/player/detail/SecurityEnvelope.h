#pragma once
// Sealing with a chosen salt and iv, for known-answer tests of the save-file cipher.
// The game always seals through Security::Encrypt: reusing a salt and iv would let two
// saves be compared block by block.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ringfall::detail {

// Security::Encrypt with the given 32-byte salt and iv in place of random ones.
// Throws std::invalid_argument when either is not 32 bytes long, SecurityError when the
// key derivation fails.
std::string EncryptWithSaltAndIv(std::string_view plainText, std::string_view passPhrase, std::span<const uint8_t> salt,
                                 std::span<const uint8_t> iv);

}  // namespace ringfall::detail
