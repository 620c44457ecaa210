// The primitives taken from OpenSSL's libcrypto.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

#include "platform/crypto/KeyDerivation.h"
#include "platform/crypto/SecureRandom.h"

namespace ringfall::platform::crypto {

bool Pbkdf2HmacSha1(std::string_view password, std::span<const uint8_t> salt, int iterations, std::span<uint8_t> key) {
  if (key.empty()) return false;
  bool ok =
      iterations >= 1 && password.size() <= INT_MAX && salt.size() <= INT_MAX && key.size() <= INT_MAX &&
      PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha1(), static_cast<int>(key.size()), key.data()) == 1;
  if (!ok) SecureWipe(key);
  return ok;
}

bool FillSecureRandom(std::span<uint8_t> out) {
  if (out.empty()) return true;
  if (out.size() > INT_MAX) return false;
  return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

std::optional<std::vector<uint8_t>> SecureRandomBytes(size_t count) {
  std::vector<uint8_t> bytes(count);
  if (!FillSecureRandom(bytes)) return std::nullopt;
  return bytes;
}

void SecureWipe(std::span<uint8_t> bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

}  // namespace ringfall::platform::crypto
