#pragma once
// Password-based key derivation.
#include <cstdint>
#include <span>
#include <string_view>

namespace ringfall::platform::crypto {

// PBKDF2 (RFC 2898) with HMAC-SHA1: fills `key` with key.size() bytes derived from the
// password's bytes and the salt. Returns false, with `key` zeroed, when iterations < 1,
// `key` is empty, a length is too large for the library, or the library fails.
bool Pbkdf2HmacSha1(std::string_view password, std::span<const uint8_t> salt, int iterations, std::span<uint8_t> key);

}  // namespace ringfall::platform::crypto
