#pragma once
// The operating system's cryptographically secure random source, and wiping of secrets.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ringfall::platform::crypto {

// Fills `out` with secure random bytes. False when the source cannot deliver (it is
// not seeded, or the request is too large); `out` must then not be used.
bool FillSecureRandom(std::span<uint8_t> out);

// `count` secure random bytes, or nullopt when the source cannot deliver.
std::optional<std::vector<uint8_t>> SecureRandomBytes(size_t count);

// Overwrites `bytes` with zeros in a way the optimiser may not drop.
void SecureWipe(std::span<uint8_t> bytes);

}  // namespace ringfall::platform::crypto
