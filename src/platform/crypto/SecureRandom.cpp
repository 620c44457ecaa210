#include "platform/crypto/SecureRandom.h"

// FillSecureRandom and SecureWipe come from the build's crypto library
// (openssl/OpenSslCrypto.cpp natively, mbedtls/MbedTlsCrypto.cpp in the browser).
namespace ringfall::platform::crypto {

std::optional<std::vector<uint8_t>> SecureRandomBytes(size_t count) {
  std::vector<uint8_t> bytes(count);
  if (!FillSecureRandom(bytes)) return std::nullopt;
  return bytes;
}

}  // namespace ringfall::platform::crypto
